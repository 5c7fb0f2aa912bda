#pragma once
// Tilt and pushes from the keyboard and mouse, for a machine without a motion
// sensor (a desktop, a desktop browser):
//   Left / Right arrows   tilt the device; held, they turn it faster and faster
//   Up / Down arrows      push it towards the top / bottom (instantaneous y)
//   A / D                 push it left / right (instantaneous x)
//   Space                 one shake
//   0                     upright again
//   right mouse drag      tilt by horizontal distance (1 degree per 2 pixels)
// The backend says which keys are held; this class knows no keyboard library.
#include <functional>

#include "platform/input/accelerometer.hpp"

namespace oxyra {

/// The keys that move the simulated device, as held at a reading.
struct HeldKeys {
    bool left = false, right = false;  ///< tilt
    bool up = false, down = false;     ///< push towards the top / bottom edge
    bool a = false, d = false;         ///< push towards the left / right edge
};

class KeyMotion : public MotionSource {
public:
    /// A tap turns slowly, so that an angle can be aimed at; a held key speeds
    /// up until the device turns upside down in about a second, so that it can
    /// be turned over and back again and again.
    static constexpr float kStartSpeed = 90;   ///< degrees a second when a key goes down
    static constexpr float kTopSpeed = 180;    ///< degrees a second after kSpeedUpSeconds
    static constexpr float kSpeedUpSeconds = 1;
    /// How hard a held push key pushes, in g.
    static constexpr float kPush = 0.15f;

    explicit KeyMotion(std::function<HeldKeys()> keys) : keys_(std::move(keys)) {}

    AccelerometerEvent read(double dt) override;
    [[nodiscard]] const char* name() const override { return "simulated"; }

    void nudge(float degrees);
    void upright() { tilt_ = 0, heldFor_ = 0; }
    void shake() { shake_ = true; }
    /// The tilt angle of the simulated device, in [0, 360).
    [[nodiscard]] float tilt() const { return tilt_; }
    /// Degrees a second after an arrow has been held this long.
    static float speedAfter(double heldSeconds);

private:
    std::function<HeldKeys()> keys_;
    float tilt_ = 0;
    double heldFor_ = 0;  ///< seconds an arrow has been held without a break
    bool shake_ = false;
};

}  // namespace oxyra
