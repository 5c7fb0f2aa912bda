#include "platform/input/key_motion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oxyra {

float KeyMotion::speedAfter(double heldSeconds) {
    const double f = std::clamp(heldSeconds / kSpeedUpSeconds, 0.0, 1.0);
    return static_cast<float>(kStartSpeed + (kTopSpeed - kStartSpeed) * f);
}

void KeyMotion::nudge(float degrees) {
    // Kept in [0, 360): a device turned over and over stays as exact as one held still.
    tilt_ = std::fmod(tilt_ + degrees, 360.0f);
    if (tilt_ < 0) tilt_ += 360.0f;
}

AccelerometerEvent KeyMotion::read(double dt) {
    const HeldKeys k = keys_ ? keys_() : HeldKeys{};
    const int turn = (k.right ? 1 : 0) - (k.left ? 1 : 0);
    if (turn != 0) {
        // The mean speed over the reading, so that the angle does not depend on the update rate.
        const float speed = (speedAfter(heldFor_) + speedAfter(heldFor_ + dt)) / 2;
        heldFor_ += dt;
        nudge(static_cast<float>(turn) * speed * static_cast<float>(dt));
    } else {
        heldFor_ = 0;
    }
    AccelerometerEvent ev;
    const float r = tilt_ * std::numbers::pi_v<float> / 180.0f;
    ev.gravity = {-std::sin(r), -std::cos(r), 0};
    ev.instant.x = (k.d ? kPush : 0) - (k.a ? kPush : 0);
    ev.instant.y = (k.up ? kPush : 0) - (k.down ? kPush : 0);
    if (shake_) {
        ev.instant = {1.8f, 0.6f, 0};
        ev.isShake = true;
        shake_ = false;
    }
    ev.deltaTime = dt;
    return ev;
}

}  // namespace oxyra
