#pragma once
// The accelerometer, on the screen axes: x towards the right edge, y towards
// the top edge, in units of g. A device standing upright in portrait has
// gravity (0, -1). Each update carries the gravity components (the steady,
// low-pass part) and the instantaneous components (the quickly changing rest).
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/listener_list.hpp"

namespace oxyra {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct AccelerometerEvent {
    Vec3 gravity;
    Vec3 instant;
    double deltaTime = 0;  ///< seconds since the previous update
    bool isShake = false;
};

/// Where readings come from: a motion sensor, the keyboard and mouse, a script.
class MotionSource {
public:
    virtual ~MotionSource() = default;
    /// One reading, taken at an update. `dt` is seconds since the last one.
    virtual AccelerometerEvent read(double dt) = 0;
    /// A name for the log ("sensor: ...", "simulated", "script").
    [[nodiscard]] virtual const char* name() const = 0;
    /// True while the readings come from a real motion sensor (a browser's
    /// becomes one with its first reading); false for keys, scripts and tests.
    [[nodiscard]] virtual bool sensorReports() const { return false; }
};

/// Turns raw acceleration (gravity included, in g) into gravity and
/// instantaneous components with a first-order low-pass filter.
class LowPassFilter {
public:
    explicit LowPassFilter(float factor = 0.1f) : k_(factor) {}
    AccelerometerEvent feed(Vec3 raw, double dt);

private:
    float k_;
    std::optional<Vec3> gravity_;
};

/// A source whose readings are set from outside: the script of the headless
/// mode, and tests. Gravity is held; instantaneous components last one update.
class HeldMotion : public MotionSource {
public:
    void holdGravity(float gx, float gy, float gz = 0) { gravity_ = {gx, gy, gz}; }
    /// The tilt angle of the games: 0 upright, growing as the device turns.
    void holdTilt(float degrees);
    void shakeOnce(float ix, float iy, float iz = 0) { instant_ = {ix, iy, iz}; }
    AccelerometerEvent read(double dt) override;
    [[nodiscard]] const char* name() const override { return "held"; }

private:
    Vec3 gravity_{0, -1, 0};
    std::optional<Vec3> instant_;
};

class Accelerometer {
public:
    Accelerometer();

    /// Updates per second; values outside 10..100 are clamped.
    void setRate(double hz);
    [[nodiscard]] double rate() const { return hz_; }
    void setSource(std::unique_ptr<MotionSource> s) { source_ = std::move(s); }
    [[nodiscard]] MotionSource* source() const { return source_.get(); }
    /// True while a real motion sensor moves the device; otherwise the user
    /// tilts with keys and mouse (or a script does), which a game may explain.
    [[nodiscard]] bool sensorReports() const { return source_ && source_->sensorReports(); }

    [[nodiscard]] Handle addListener(std::function<void(const AccelerometerEvent&)> fn) {
        return listeners_.add(std::move(fn));
    }

    /// Called every frame with the app clock (ms); delivers the updates due.
    /// True when an update reached a listener.
    bool step(double now);
    /// True while someone listens: a game reading the device's motion.
    [[nodiscard]] bool listening() const { return listeners_.size() > 0; }

private:
    double hz_ = 30;
    double next_ = 0, last_ = 0;
    std::unique_ptr<MotionSource> source_;
    ListenerList<void(const AccelerometerEvent&)> listeners_;
};

}  // namespace oxyra
