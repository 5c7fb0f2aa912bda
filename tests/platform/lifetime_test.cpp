// What a scene starts ends with it: a scene removed mid-tween, mid-timer,
// mid-download and mid-listener leaves no callback behind (the callbacks
// write into the freed scene, so under AddressSanitizer any that ran would
// fail the test), listeners end at the exit while timers run on, and what a
// scene changes for the whole app comes back when it leaves.
#include "platform/scene/lifetime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/rect.hpp"
#include "platform/net/http_test_server.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/scene.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

constexpr EventKey<int> kPing{"ping"};

/// Starts one of everything; every callback records into the scene itself.
class BusyScene : public Scene {
public:
    BusyScene(int& calls, std::string url, std::filesystem::path file)
        : calls_(calls), url_(std::move(url)), file_(std::move(file)) {}

    void create(const Params&) override {
        box_ = std::make_shared<Rect>(10.0f, 10.0f);
        view().insert(box_);
        after(1000, [this] { note("timer"); });
        every(100, [this](int) { note("repeat"); });
        tween(box_, {.x = 300.0f}, {.time = 2000, .onComplete = [this] { note("tween"); }});
        onFrame([this](const FrameEvent&) { note("frame"); });
        lifetime().download(url_, file_, [this](const net::DownloadResult&) { note("download"); });
        PhysicsWorld& world = lifetime().physicsWorld();
        world.start();
        contact_ = world.onContact([this](const Contact&) { note("contact"); });
    }
    void entered(const Params&) override {
        listen(kPing, [this](const int&) { note("event"); });
        lifetime().onScreenTouch([this](const TouchEvent&) { return note("touch"), true; });
        lifetime().onScreenTap([this](const TapEvent&) { return note("tap"), true; });
        lifetime().onAccelerometer([this](const AccelerometerEvent&) { note("accelerometer"); });
        lifetime().setAccelerometerRate(100);
        enteredAt_ = heard_.size();
    }
    [[nodiscard]] bool heard(const std::string& what) const {
        return std::find(heard_.begin(), heard_.end(), what) != heard_.end();
    }
    void forget() { heard_.clear(); }
    void openAlert() {
        lifetime().alert(
            {.title = "Network Error", .buttons = {"Okay"}, .onClose = [this](int) { note("alert"); }});
    }

private:
    void note(const std::string& what) {
        heard_.push_back(what);  // a write into freed memory if the scene is gone
        ++calls_;
    }
    int& calls_;
    std::string url_;
    std::filesystem::path file_;
    std::shared_ptr<Rect> box_;
    ScopedHandle contact_;
    std::vector<std::string> heard_;
    std::size_t enteredAt_ = 0;
};

class LifetimeTest : public ::testing::Test {
protected:
    LifetimeTest() {
        rt = std::make_unique<Runtime>(ptest::headlessOptions(dir));
        rt->scenes.registerScene("busy", [this] {
            return std::make_unique<BusyScene>(calls, server.url("/slow"), dir.path() / "page.png");
        });
        rt->scenes.registerScene("other", [] { return std::make_unique<Scene>(); });
        rt->accelerometer.setSource(std::make_unique<HeldMotion>());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(now += 1000.0 / 60.0);
    }
    BusyScene& busy() { return static_cast<BusyScene&>(*rt->scenes.find("busy")); }
    /// Everything a callback could come from: time, events, touches, motion.
    void poke() {
        rt->events.dispatch(kPing, 1);
        rt->stage.touch(TouchPhase::Began, 5, 5, 0, now);
        rt->stage.touch(TouchPhase::Ended, 5, 5, 0, now);
        frames(10);
    }

    test::HttpTestServer server;  // first: it outlives the downloader
    ptest::ScratchDir dir;
    std::unique_ptr<Runtime> rt;
    double now = 0;
    int calls = 0;
};

TEST_F(LifetimeTest, SceneRemovedMidEverythingLeavesNoCallbackBehind) {
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(rt->scenes.gotoScene("busy"));
    frames(2);  // entered: listeners on
    poke();
    for (const char* what : {"repeat", "frame", "event", "touch", "tap", "accelerometer"})
        EXPECT_TRUE(busy().heard(what)) << what;
    EXPECT_EQ(rt->accelerometer.rate(), 100);

    // A download started outside any scene, to know when the scene's would have ended.
    bool controlDone = false;
    ScopedHandle control = rt->downloader.get(server.url("/slow"), dir.path() / "control.png",
                                              [&](const net::DownloadResult&) { controlDone = true; });
    busy().openAlert();
    rt->scenes.removeScene("busy");
    frames(1);  // destroyed at the end of the frame
    ASSERT_EQ(rt->scenes.find("busy"), nullptr);
    const int before = calls;
    EXPECT_TRUE(rt->alerts.press("Okay"));  // the alert outlived the scene; closing it calls nothing

    server.release();
    for (int i = 0; i < 600 && !controlDone; ++i) {
        poke();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(controlDone);
    frames(180);  // past the timer and the tween
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "page.png"));
    EXPECT_EQ(rt->animator.runningTweens(), 0u);
    EXPECT_EQ(rt->animator.pendingTimers(), 0u);
    EXPECT_EQ(rt->events.listeners("ping"), 0u);
    EXPECT_EQ(rt->accelerometer.rate(), 30);  // the rate before the scene changed it
}

TEST_F(LifetimeTest, ListenersEndAtTheExitWhileTimersRunUntilTheSceneGoes) {
    ASSERT_TRUE(rt->scenes.gotoScene("busy"));
    frames(2);
    ASSERT_TRUE(rt->scenes.gotoScene("other", {.effect = Slide::Left, .time = 500}));
    busy().forget();
    poke();  // mid-slide: the leaving scene hears no listener, yet its timers run
    EXPECT_FALSE(busy().heard("event"));
    EXPECT_FALSE(busy().heard("touch"));
    EXPECT_FALSE(busy().heard("accelerometer"));
    EXPECT_TRUE(busy().heard("repeat"));
    EXPECT_EQ(rt->accelerometer.rate(), 30);
    frames(60);
    EXPECT_TRUE(busy().heard("timer"));  // 1000 ms after its start: the scene is still alive
}

TEST(LifetimeOfAModule, EndsWithItsParentsListenersAndTakesInputOnlyWithIt) {
    ptest::ScratchDir dir;
    Runtime rt(ptest::headlessOptions(dir));
    Lifetime scene(rt.lifetimes());
    int taps = 0, pings = 0;
    {
        Lifetime module(scene);
        module.onScreenTap([&](const TapEvent&) { return ++taps, true; });
        module.listen(kPing, [&](const int&) { ++pings; });
        rt.stage.touch(TouchPhase::Began, 1, 1, 0, 0);
        rt.stage.touch(TouchPhase::Ended, 1, 1, 0, 0);
        EXPECT_EQ(taps, 1);
        scene.setTakesInput(false);  // e.g. the scene began to slide out
        rt.stage.touch(TouchPhase::Began, 1, 1, 0, 0);
        rt.stage.touch(TouchPhase::Ended, 1, 1, 0, 0);
        EXPECT_EQ(taps, 1);
        scene.endListeners();
        rt.events.dispatch(kPing, 1);
        EXPECT_EQ(pings, 0);
        module.listen(kPing, [&](const int&) { ++pings; });
    }
    rt.events.dispatch(kPing, 1);  // the module is gone, and so is what it started
    EXPECT_EQ(pings, 0);
    Lifetime unbound;
    EXPECT_THROW(unbound.after(1, [] {}), std::logic_error);
}

}  // namespace
}  // namespace oxyra
