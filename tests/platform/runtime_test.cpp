// One frame of the runtime runs its parts in a fixed order, on the frame
// clock; the clock pins wall-clock time and dates for tests.
#include "platform/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

class LoggingScene : public Scene {
public:
    explicit LoggingScene(std::vector<std::string>& log) : log_(log) {}
    void destroyed() override { log_.push_back("scene destroyed"); }

private:
    std::vector<std::string>& log_;
};

TEST(RuntimeFrame, RunsInputTimersTweensFramesPhysicsThenRemovals) {
    ptest::ScratchDir dir;
    RuntimeOptions o = ptest::headlessOptions(dir);
    o.pinnedStart = 1'700'000'000;
    Runtime rt(std::move(o));
    std::vector<std::string> log;

    rt.scenes.registerScene("s", [&] { return std::make_unique<LoggingScene>(log); });
    rt.scenes.gotoScene("s");
    rt.frame(1000.0 / 60.0);  // the scene is on screen
    ASSERT_TRUE(log.empty());

    Handle acc =
        rt.accelerometer.addListener([&](const AccelerometerEvent&) { log.push_back("accelerometer"); });
    rt.animator
        .after(1,
               [&] {
                   log.push_back("timer");
                   rt.scenes.removeScene("s");  // destroyed at the end of the frame
               })
        .detach();
    auto node = rt.display.newRect(nullptr, 100, 100, 20, 20);
    auto other = rt.display.newRect(nullptr, 0, 0, 20, 20);
    rt.animator.to(other, {.x = 110.0f}, {.time = 1, .onComplete = [&] { log.push_back("tween"); }}).detach();
    Handle fr = rt.animator.onFrame([&](const FrameEvent&) {
        if (log.size() < 6) log.push_back("frame");
    });
    // The world belongs to the scene and is stepped while the scene lives.
    PhysicsWorld& world = rt.scenes.find("s")->lifetime().physicsWorld();
    world.start();
    BodyOptions ball;
    ball.type = BodyType::Dynamic;
    FixtureOptions c;
    c.shape = FixtureOptions::Shape::Circle, c.radius = 10;
    ball.fixtures.push_back(c);
    ASSERT_TRUE(world.addBody(node, ball));
    auto gate = rt.display.newRect(nullptr, 110, 100, 40, 40);
    BodyOptions sensor;
    FixtureOptions box;
    box.isSensor = true;
    sensor.fixtures.push_back(box);
    ASSERT_TRUE(world.addBody(gate, sensor));
    ScopedHandle col = world.onContact([&](const Contact&) { log.push_back("physics"); });

    rt.frame(2000.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"accelerometer", "timer", "tween", "frame", "physics",
                                             "scene destroyed"}));
    EXPECT_DOUBLE_EQ(rt.clock.now(), 2000.0 / 60.0);
    rt.frame(10);  // earlier than the last frame: time stays
    EXPECT_DOUBLE_EQ(rt.clock.now(), 2000.0 / 60.0);
}

TEST(Clock, PinnedTimeFollowsTheFrameClock) {
    const auto start = Clock::parseLocal("2024-03-05T23:59:59");
    ASSERT_TRUE(start);
    Clock c(start, true);
    EXPECT_EQ(c.seconds(), *start);
    EXPECT_EQ(c.today().day, 5);
    c.setNow(2500);
    EXPECT_EQ(c.seconds(), *start + 2);
    EXPECT_DOUBLE_EQ(c.processorSeconds(), 2.5);
    const LocalDate d = c.today();
    EXPECT_EQ(d.day, 6);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.year, 2024);
}

TEST(Clock, ParseLocalRefusesMalformedTimes) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (Case c : {Case{"2024-03-05T10:00:00", true}, Case{"2024-02-29T00:00:00", true},
                   Case{"2023-02-29T00:00:00", false}, Case{"2024-04-31T12:00:00", false},
                   Case{"2024-13-01T00:00:00", false}, Case{"2024-03-05T24:00:00", false},
                   Case{"2024-03-05 10:00:00", false}, Case{"2024-03-05T10:00:00Z", false},
                   Case{"2024-03-05", false}, Case{"", false}, Case{nullptr, false}}) {
        EXPECT_EQ(Clock::parseLocal(c.text).has_value(), c.valid) << (c.text ? c.text : "null");
    }
    const auto a = Clock::parseLocal("2024-03-05T10:00:00"), b = Clock::parseLocal("2024-03-06T10:00:00");
    EXPECT_EQ(*b - *a, 86400);
}

}  // namespace
}  // namespace oxyra

namespace oxyra {
namespace {

// A still screen lets the backend sleep until the next timer; anything that
// moves or runs keeps it drawing every frame.
TEST(RuntimeIdle, SleepsUntilTheNextTimerAndNotWhileAnythingMoves) {
    ptest::ScratchDir dir;
    Runtime rt(ptest::headlessOptions(dir));
    rt.accelerometer.setSource(std::make_unique<HeldMotion>());
    EXPECT_FALSE(rt.frame(10));  // nothing at all
    EXPECT_DOUBLE_EQ(rt.idleMs(1000), 1000);
    ScopedHandle timer = rt.animator.after(300, [] {});
    EXPECT_NEAR(rt.idleMs(1000), 300, 1e-9);
    EXPECT_FALSE(rt.frame(200));
    EXPECT_NEAR(rt.idleMs(1000), 110, 1e-9);
    EXPECT_TRUE(rt.frame(310));  // it fired: the screen may have changed
    EXPECT_DOUBLE_EQ(rt.idleMs(1000), 1000);

    auto node = rt.display.newRect(nullptr, 0, 0, 10, 10);
    {
        ScopedHandle tween = rt.animator.to(node, {.x = 50.0f}, {.time = 100});
        EXPECT_DOUBLE_EQ(rt.idleMs(), 0);
        EXPECT_TRUE(rt.frame(320));
    }
    {
        ScopedHandle motion = rt.accelerometer.addListener([](const AccelerometerEvent&) {});
        EXPECT_DOUBLE_EQ(rt.idleMs(), 0);  // a game reads the sensor
    }
    {
        ScopedHandle frames = rt.animator.onFrame([](const FrameEvent&) {});
        EXPECT_DOUBLE_EQ(rt.idleMs(), 0);
    }
    EXPECT_FALSE(rt.frame(500));
    EXPECT_DOUBLE_EQ(rt.idleMs(250), 250);
}

}  // namespace
}  // namespace oxyra
