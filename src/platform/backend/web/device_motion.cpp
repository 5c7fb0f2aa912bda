#include "platform/backend/web/browser_page.hpp"

#include <SDL.h>
#include <emscripten.h>

// clang-format off
// Readings of the phone's accelerometer, in m/s^2 with gravity included (the
// reaction to it: +9.8 upwards, as SDL's sensors give). iOS asks for
// permission, and only from a touch.
EM_JS(void, oxyra_motion_install, (), {
    function reading(e) {
        var a = e.accelerationIncludingGravity;
        if (a && a.x !== null) _oxyra_web_motion(a.x, a.y, a.z || 0);
    }
    window.addEventListener("devicemotion", reading);
    if (typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function") {
        var ask = function() {
            document.removeEventListener("touchend", ask);
            DeviceMotionEvent.requestPermission().catch(function() {});
        };
        document.addEventListener("touchend", ask);
    }
});
// clang-format on

namespace oxyra::web {
namespace {

struct Motion {
    bool seen = false;
    float v[3] = {0, 0, 0};
};
Motion gMotion;

class DeviceMotion : public MotionSource {
public:
    explicit DeviceMotion(std::unique_ptr<MotionSource> keys) : keys_(std::move(keys)) { oxyra_motion_install(); }
    AccelerometerEvent read(double dt) override {
        if (!gMotion.seen) return keys_->read(dt);
        // The app wants the pull of gravity in g, as from SDL's sensors.
        const float g = SDL_STANDARD_GRAVITY;
        return filter_.feed({-gMotion.v[0] / g, -gMotion.v[1] / g, -gMotion.v[2] / g}, dt);
    }
    [[nodiscard]] const char* name() const override { return gMotion.seen ? "sensor" : keys_->name(); }
    [[nodiscard]] bool sensorReports() const override { return gMotion.seen; }

private:
    std::unique_ptr<MotionSource> keys_;
    LowPassFilter filter_;
};

}  // namespace

std::unique_ptr<MotionSource> deviceMotion(std::unique_ptr<MotionSource> keys) {
    return std::make_unique<DeviceMotion>(std::move(keys));
}

}  // namespace oxyra::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void oxyra_web_motion(double x, double y, double z) {
    auto& m = oxyra::web::gMotion;
    m.seen = true;
    m.v[0] = static_cast<float>(x), m.v[1] = static_cast<float>(y), m.v[2] = static_cast<float>(z);
}
}
