// The accelerometer: update rate on the frame clock, held tilt and shakes,
// and the low-pass split into gravity and instantaneous parts.
#include "platform/input/accelerometer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace oxyra {
namespace {

/// The tilt angle of the games, from a reading's gravity.
double tiltOf(const AccelerometerEvent& e) {
    double a = std::atan2(e.gravity.x, e.gravity.y) * 180.0 / std::numbers::pi - 180.0;
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

/// Runs `seconds` of 60 fps frames from `start` ms; returns the updates.
std::vector<AccelerometerEvent> run(Accelerometer& acc, double start, double seconds) {
    std::vector<AccelerometerEvent> got;
    Handle h = acc.addListener([&](const AccelerometerEvent& e) { got.push_back(e); });
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 1; i <= frames; ++i) acc.step(start + i * 1000.0 / 60.0);
    h.cancel();
    return got;
}

TEST(Accelerometer, DeliversUpdatesAtItsRateOnTheFrameClock) {
    struct Case {
        double asked, rate;
        int perSecond;
    };
    // 100 per second cannot be had from 60 frames: at most one per frame.
    for (Case c : {Case{30, 30, 30}, Case{10, 10, 10}, Case{20, 20, 20}, Case{5, 10, 10}, Case{60, 60, 60},
                   Case{500, 100, 60}}) {
        Accelerometer acc;
        acc.setRate(c.asked);
        EXPECT_EQ(acc.rate(), c.rate);
        acc.step(0);
        const auto got = run(acc, 0, 2);
        EXPECT_NEAR(static_cast<double>(got.size()), 2 * c.perSecond, 1) << c.asked;
        if (got.size() > 2 && c.perSecond == c.rate) {
            EXPECT_NEAR(got[1].deltaTime, 1.0 / c.rate, 0.02) << c.asked;
        }
    }
}

TEST(Accelerometer, ChangingTheRateTakesEffectWithoutWaitingForTheOldPeriod) {
    Accelerometer acc;
    acc.setRate(10);
    acc.step(0);
    acc.setRate(50);
    const auto got = run(acc, 0, 1);
    EXPECT_NEAR(static_cast<double>(got.size()), 50, 2);
}

TEST(Accelerometer, HeldTiltRoundTripsThroughTheTiltAngle) {
    for (float deg : {0.0f, 45.0f, 300.0f, 90.0f, 180.0f}) {
        Accelerometer acc;
        auto src = std::make_unique<HeldMotion>();
        src->holdTilt(deg);
        acc.setSource(std::move(src));
        const auto got = run(acc, 0, 0.5);
        ASSERT_FALSE(got.empty());
        for (const auto& e : got) {
            EXPECT_NEAR(std::fmod(tiltOf(e) - deg + 540.0, 360.0) - 180.0, 0, 1e-3) << deg;
            EXPECT_NEAR(std::hypot(e.gravity.x, e.gravity.y), 1, 1e-5);
            EXPECT_FALSE(e.isShake);
        }
    }
    // Upright in portrait: gravity points to the bottom edge.
    HeldMotion m;
    m.holdTilt(0);
    const auto e = m.read(0.03);
    EXPECT_NEAR(e.gravity.x, 0, 1e-6);
    EXPECT_NEAR(e.gravity.y, -1, 1e-6);
}

TEST(Accelerometer, ShakeLastsOneUpdate) {
    Accelerometer acc;
    auto src = std::make_unique<HeldMotion>();
    HeldMotion* held = src.get();
    acc.setSource(std::move(src));
    held->holdGravity(0, -1);
    held->shakeOnce(2.5f, 0, 0);
    const auto got = run(acc, 0, 0.5);
    ASSERT_GE(got.size(), 3u);
    EXPECT_TRUE(got[0].isShake);
    EXPECT_FLOAT_EQ(got[0].instant.x, 2.5f);
    for (std::size_t i = 1; i < got.size(); ++i) {
        EXPECT_FALSE(got[i].isShake) << i;
        EXPECT_FLOAT_EQ(got[i].instant.x, 0);
        EXPECT_FLOAT_EQ(got[i].gravity.y, -1);
    }
    held->shakeOnce(0.5f, 0.5f);  // too gentle to be a shake
    const auto gentle = run(acc, 500, 0.2);
    ASSERT_FALSE(gentle.empty());
    EXPECT_FALSE(gentle[0].isShake);
}

TEST(Accelerometer, LowPassFilterSplitsGravityAndInstant) {
    LowPassFilter f(0.1f);
    // A steady reading is all gravity.
    AccelerometerEvent e;
    for (int i = 0; i < 50; ++i) e = f.feed({0.2f, -0.9f, 0.1f}, 1 / 30.0);
    EXPECT_NEAR(e.gravity.x, 0.2f, 1e-5);
    EXPECT_NEAR(e.gravity.y, -0.9f, 1e-5);
    EXPECT_NEAR(e.instant.x, 0, 1e-5);
    EXPECT_FALSE(e.isShake);
    // A jolt is mostly instant, and gravity moves only a little.
    e = f.feed({2.2f, -0.9f, 0.1f}, 1 / 30.0);
    EXPECT_NEAR(e.gravity.x, 0.4f, 1e-4);
    EXPECT_NEAR(e.instant.x, 1.8f, 1e-4);
    EXPECT_TRUE(e.isShake);
    EXPECT_DOUBLE_EQ(e.deltaTime, 1 / 30.0);
    // A lasting change of attitude ends up as gravity.
    for (int i = 0; i < 200; ++i) e = f.feed({-0.7f, -0.7f, 0}, 1 / 30.0);
    EXPECT_NEAR(e.gravity.x, -0.7f, 1e-3);
    EXPECT_NEAR(e.instant.x, 0, 1e-3);
}

}  // namespace
}  // namespace oxyra
