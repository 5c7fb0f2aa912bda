// The keyboard's stand-in for a motion sensor: a tap tilts a little, a held
// arrow speeds up until the device turns upside down in about a second, and
// the push keys give the instantaneous components the maze steers by.
#include "platform/input/key_motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace oxyra::ptest {
namespace {

constexpr double kUpdate = 1.0 / 25;  // the slowest games' update rate

/// The games' tilt angle: 0 upright, growing clockwise, in [0, 360).
float tiltOf(const Vec3& g) {
    const float a = std::atan2(g.x, g.y) * 180.0f / std::numbers::pi_v<float> - 180.0f;
    return a < 0 ? a + 360.0f : a;
}

/// Holds `keys` for `seconds` of updates and returns the tilt angle the games see.
float hold(KeyMotion& motion, HeldKeys keys, double seconds, HeldKeys& held) {
    held = keys;
    AccelerometerEvent ev;
    for (long n = std::lround(seconds / kUpdate); n > 0; --n) ev = motion.read(kUpdate);
    held = {};
    return tiltOf(ev.gravity);
}

TEST(KeyMotion, ATapAimsFinelyAndAHeldArrowTurnsItOverInAboutASecond) {
    HeldKeys held;
    KeyMotion motion([&held] { return held; });
    // One update's press turns by a few degrees, so that 45 can be aimed at.
    EXPECT_NEAR(hold(motion, {.right = true}, kUpdate, held), 90 * kUpdate, 0.2);
    motion.upright();
    EXPECT_NEAR(hold(motion, {.left = true}, kUpdate, held), 360 - 90 * kUpdate, 0.2);
    motion.upright();
    // Held, it speeds up from 90 to 180 degrees a second over the first second:
    // 135 degrees in that second, upside down a quarter second later.
    EXPECT_NEAR(hold(motion, {.right = true}, 1.0, held), 135, 1);
    motion.upright();
    EXPECT_NEAR(hold(motion, {.right = true}, 1.24, held), 180, 2);
    EXPECT_FLOAT_EQ(KeyMotion::speedAfter(5), 180);
    // Letting go starts the next press slowly again.
    motion.read(kUpdate);
    motion.upright();
    EXPECT_NEAR(hold(motion, {.right = true}, kUpdate, held), 90 * kUpdate, 0.2);
}

TEST(KeyMotion, TurningOverAndOverStaysWithinOneTurn) {
    HeldKeys held;
    KeyMotion motion([&held] { return held; });
    hold(motion, {.left = true}, 30, held);  // about 5300 degrees
    EXPECT_GE(motion.tilt(), 0);
    EXPECT_LT(motion.tilt(), 360);
}

TEST(KeyMotion, PushKeysGiveInstantaneousComponentsForOneReadingEach) {
    HeldKeys held{.up = true, .d = true};
    KeyMotion motion([&held] { return held; });
    AccelerometerEvent ev = motion.read(kUpdate);
    EXPECT_FLOAT_EQ(ev.instant.x, KeyMotion::kPush);
    EXPECT_FLOAT_EQ(ev.instant.y, KeyMotion::kPush);  // towards the top edge
    held = {.down = true, .a = true};
    ev = motion.read(kUpdate);
    EXPECT_FLOAT_EQ(ev.instant.x, -KeyMotion::kPush);
    EXPECT_FLOAT_EQ(ev.instant.y, -KeyMotion::kPush);
    EXPECT_FALSE(motion.sensorReports()) << "keys are no sensor: the games explain them";
}

}  // namespace
}  // namespace oxyra::ptest
