#include "platform/input/accelerometer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oxyra {

AccelerometerEvent LowPassFilter::feed(Vec3 raw, double dt) {
    if (!gravity_) gravity_ = raw;
    Vec3& g = *gravity_;
    g.x += k_ * (raw.x - g.x);
    g.y += k_ * (raw.y - g.y);
    g.z += k_ * (raw.z - g.z);
    AccelerometerEvent ev;
    ev.gravity = g;
    ev.instant = {raw.x - g.x, raw.y - g.y, raw.z - g.z};
    ev.deltaTime = dt;
    ev.isShake = std::hypot(ev.instant.x, ev.instant.y, ev.instant.z) > 1.5f;
    return ev;
}

void HeldMotion::holdTilt(float degrees) {
    // angle = atan2(gx, gy) - 180 (mod 360), so gravity = (-sin a, -cos a).
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    gravity_ = {-std::sin(r), -std::cos(r), 0};
}

AccelerometerEvent HeldMotion::read(double dt) {
    AccelerometerEvent ev;
    ev.gravity = gravity_;
    ev.instant = instant_.value_or(Vec3{});
    ev.isShake = instant_ && std::hypot(instant_->x, instant_->y, instant_->z) > 1.5f;
    ev.deltaTime = dt;
    instant_.reset();
    return ev;
}

Accelerometer::Accelerometer() : source_(std::make_unique<HeldMotion>()) {}

void Accelerometer::setRate(double hz) {
    hz_ = std::clamp(hz, 10.0, 100.0);
    next_ = std::min(next_, last_ + 1000.0 / hz_);
}

bool Accelerometer::step(double now) {
    // The due times are sums of periods, the frame times sums of frames: a
    // microsecond of rounding must not drop an update that is due this frame.
    constexpr double kSlackMs = 1e-3;
    if (!source_ || now + kSlackMs < next_) return false;
    const double dt = (now - last_) / 1000.0;
    last_ = now;
    // Keep the phase, but never deliver a backlog: one update per frame at most.
    next_ += 1000.0 / hz_;
    if (next_ <= now) next_ = now + 1000.0 / hz_;
    if (listeners_.size() == 0) return false;
    const AccelerometerEvent ev = source_->read(dt);
    listeners_.dispatch(ev);
    return true;
}

}  // namespace oxyra
