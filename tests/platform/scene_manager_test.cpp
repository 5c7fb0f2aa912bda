// Scenes: the order of the handlers around a transition, the slide itself,
// timers that run from when they are started, and deferred destruction.
#include "platform/scene/scene_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display/rect.hpp"
#include "platform/display/stage.hpp"
#include "platform/runtime/runtime.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

// Content width handed to the runtime by sceneTestOptions(), so the slide tests can use it as the
// distance between the two views.
constexpr float kWidth = 320;

struct Recorder {
    std::vector<std::string> log;
    void operator()(const std::string& s) { log.push_back(s); }
    // Hands the log over and leaves an empty one behind, so each comparison covers just the calls
    // made since the previous take().
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

// A scene that writes its name and handler to the fixture's recorder. It holds the recorder by
// reference, so the recorder has to outlive the scene.
class RecordingScene : public Scene {
public:
    RecordingScene(std::string name, Recorder& rec) : name_(std::move(name)), rec_(rec) {}
    // The "from" parameter becomes part of the entry, which proves that the params given to
    // gotoScene() arrive: {{"from", "a"}} gives "b:create from a", and without it the entry is
    // plain "b:create".
    void create(const Params& p) override {
        rec_(name_ + ":create" + (p.contains("from") ? " from " + p["from"].get<std::string>() : ""));
        if (onCreate) onCreate(*this);
    }
    void aboutToEnter(const Params&) override { rec_(name_ + ":aboutToEnter"); }
    void entered(const Params&) override {
        rec_(name_ + ":entered");
        if (onEntered) onEntered(*this);
    }
    void exiting() override { rec_(name_ + ":exiting"); }
    void exited() override { rec_(name_ + ":exited"); }
    void destroyed() override { rec_(name_ + ":destroyed"); }

    // Optional hooks, run after the handler has written its own log entry. A hook on entry
    // therefore finds "b:entered" as the last entry.
    std::function<void(RecordingScene&)> onCreate, onEntered;

private:
    std::string name_;
    Recorder& rec_;
};

RuntimeOptions sceneTestOptions(const ptest::ScratchDir& dir) {
    RuntimeOptions o = ptest::headlessOptions(dir);
    o.launch.contentWidth = kWidth;
    return o;
}

class SceneManagerTest : public ::testing::Test {
protected:
    // The factories look into setups when a scene is built, not when they are registered. A test
    // can therefore fill setups["b"] in its body, as long as it does so before the first
    // gotoScene("b").
    SceneManagerTest() {
        for (const char* id : {"a", "b", "c"})
            scenes.registerScene(id, [this, id] {
                auto s = std::make_unique<RecordingScene>(id, rec);
                // Runs before the scene is handed to the manager, so an onCreate set here is in
                // place when create() is called.
                if (auto it = setups.find(id); it != setups.end()) it->second(*s);
                return s;
            });
    }
    /// Whole frames of the runtime; removed scenes are destroyed at each frame's end.
    void advance(double ms) {
        // Runs frames of 1000/60 ms and shortens the last one to land on the end: advance(20) from
        // 0 gives frames at 16.67 and 20. The small tolerance keeps a rounding error from adding
        // one more, nearly empty frame.
        const double end = now + ms;
        while (now < end - 1e-9) {
            now = std::min(end, now + 1000.0 / 60.0);
            rt.frame(now);
        }
    }
    // Needs a live scene: find() returns null once a scene has been removed, and the result is
    // dereferenced here.
    Group& viewOf(const std::string& id) { return scenes.find(id)->view(); }

    // The order of the members matters: dir must exist before rt is built from it, and rec,
    // declared before rt, is destroyed after it, so a scene torn down with the runtime can still
    // log.
    Recorder rec;
    double now = 0;
    ptest::ScratchDir dir;
    Runtime rt{sceneTestOptions(dir)};
    // Shortcuts into rt, which must be constructed before these references are bound.
    Stage& stage = rt.stage;
    Animator& animator = rt.animator;
    SceneManager& scenes = rt.scenes;
    GroupPtr& layer = rt.sceneLayer;
    std::map<std::string, std::function<void(RecordingScene&)>> setups;
};

TEST_F(SceneManagerTest, SlideRunsTheHandlersInOrderAndResetsBothViews) {
    ASSERT_TRUE(scenes.gotoScene("a"));
    advance(20);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:create", "a:aboutToEnter", "a:entered"}));

    // create, exiting and aboutToEnter run inside gotoScene() itself, before any frame. The new
    // scene already counts as current while the slide is still running.
    ASSERT_TRUE(scenes.gotoScene("b", {.effect = Slide::Left, .time = 500, .params = {{"from", "a"}}}));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:create from a", "a:exiting", "b:aboutToEnter"}));
    EXPECT_EQ(scenes.current(), "b");
    EXPECT_TRUE(scenes.inTransition());

    // Half of the 500 ms. The checks ask for ranges instead of exact positions, so they do not
    // depend on the easing curve.
    advance(250);
    // Midway: b comes in from the right, a leaves to the left, both shown.
    EXPECT_GT(viewOf("b").x, 0);
    EXPECT_LT(viewOf("b").x, kWidth);
    EXPECT_LT(viewOf("a").x, 0);
    EXPECT_GT(viewOf("a").x, -kWidth);
    // Both views move as one strip: whatever the progress, a stays one content width left of b.
    // With b at 160, a would be at -160.
    EXPECT_NEAR(viewOf("a").x - viewOf("b").x, -kWidth, 0.01);
    EXPECT_TRUE(viewOf("a").isVisible && viewOf("b").isVisible);
    EXPECT_TRUE(rec.log.empty());
    // The incoming view is in front.
    EXPECT_EQ(layer->child(layer->numChildren() - 1).get(), &viewOf("b"));

    // 510 ms in all, just past the slide's 500, so the completion has run and put both views back
    // to x 0.
    advance(260);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:exited", "b:entered"}));
    EXPECT_FALSE(scenes.inTransition());
    EXPECT_FALSE(viewOf("a").isVisible);
    EXPECT_EQ(viewOf("a").x, 0);
    EXPECT_EQ(viewOf("b").x, 0);

    // slideRight: the new scene comes from the left.
    ASSERT_TRUE(scenes.gotoScene("a", {.effect = Slide::Right, .time = 300}));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:exiting", "a:aboutToEnter"}));  // a lives: no create
    advance(100);
    EXPECT_LT(viewOf("a").x, 0);
    EXPECT_GT(viewOf("b").x, 0);
    advance(250);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:exited", "a:entered"}));
}

// Spoils every transform value except x, which the slide drives itself, and expects the completion
// to restore all of them on the leaving and the entering view.
TEST_F(SceneManagerTest, EndOfASlideResetsTheWholeTransformOfBothViews) {
    ASSERT_TRUE(scenes.gotoScene("a"));
    advance(20);
    ASSERT_TRUE(scenes.gotoScene("b", {.effect = Slide::Left, .time = 200}));
    for (const char* id : {"a", "b"}) {
        Group& v = viewOf(id);
        v.y = 12, v.rotation = 30, v.alpha = 0.5f;
        v.setScale(2);
    }
    advance(250);
    for (const char* id : {"a", "b"}) {
        const Group& v = viewOf(id);
        EXPECT_EQ(v.x, 0) << id;
        EXPECT_EQ(v.y, 0) << id;
        EXPECT_EQ(v.rotation, 0) << id;
        EXPECT_EQ(v.alpha, 1) << id;
        EXPECT_EQ(v.xScale, 1) << id;
        EXPECT_EQ(v.yScale, 1) << id;
    }
}

TEST_F(SceneManagerTest, WithoutEffectTheSwitchHappensAtTheNextFrame) {
    scenes.gotoScene("a");
    advance(20);
    rec.take();
    scenes.gotoScene("b");
    EXPECT_EQ(viewOf("b").x, 0);
    // Exactly one frame length, so advance() runs a single frame and the whole switch has to be
    // finished by it.
    advance(1000.0 / 60.0);
    EXPECT_EQ(rec.take(),
              (std::vector<std::string>{"b:create", "a:exiting", "b:aboutToEnter", "a:exited", "b:entered"}));
    EXPECT_FALSE(viewOf("a").isVisible);
    EXPECT_TRUE(viewOf("b").isVisible);
}

TEST_F(SceneManagerTest, GotoDuringATransitionCompletesItFirst) {
    scenes.gotoScene("a");
    advance(20);
    rec.take();
    scenes.gotoScene("b", {.effect = Slide::Left, .time = 500});
    advance(100);
    rec.take();
    scenes.gotoScene("c", {.effect = Slide::Left, .time = 500});
    // The first two entries finish the interrupted slide, only 100 ms into its 500, before c is
    // created. Otherwise b would get exiting without ever having got entered.
    EXPECT_EQ(rec.take(),
              (std::vector<std::string>{"a:exited", "b:entered", "c:create", "b:exiting", "c:aboutToEnter"}));
    EXPECT_EQ(viewOf("b").x, 0);  // reset by the completion, then slides out from there
    advance(600);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:exited", "c:entered"}));
    EXPECT_EQ(viewOf("b").x, 0);
    EXPECT_EQ(viewOf("c").x, 0);
}

// The timer is started in create(), during gotoScene(). Counted from there it fires near 2000 ms;
// counted from the end of the 500 ms slide it would be due near 2500, after the 2100 ms run here,
// and firedAt would stay -1.
TEST_F(SceneManagerTest, TimersRunFromWhenTheyAreStartedNotFromTheEntry) {
    double firedAt = -1;
    setups["b"] = [&](RecordingScene& s) {
        s.onCreate = [&](RecordingScene& self) { self.lifetime().after(2000, [&] { firedAt = now; }); };
    };
    scenes.gotoScene("a");
    advance(100);
    const double started = now;
    scenes.gotoScene("b", {.effect = Slide::Left, .time = 500});
    advance(2100);
    EXPECT_NEAR(firedAt - started, 2000, 1000.0 / 60.0);
}

TEST_F(SceneManagerTest, SceneRemovedInsideTheSlideCallbackIsDestroyedLaterAndCancelsWhatItStarted) {
    bool timerFired = false;
    // Watches the view without owning it, so it shows when the last real owner lets go. The box is
    // the opposite: the test shares its ownership to read its position after the scene is gone.
    std::weak_ptr<Node> aView;
    auto box = std::make_shared<Rect>(10.0f, 10.0f);
    setups["a"] = [&](RecordingScene& s) {
        s.onCreate = [&](RecordingScene& self) {
            // Timer and tween both last 5000 ms, far longer than the slide, so they are still
            // pending when the scene is removed. The 6000 ms run at the end would reveal either of
            // them if it had survived.
            self.lifetime().after(5000, [&] { timerFired = true; });
            self.view().insert(box);
            self.lifetime().tween(box, {.x = 300.0f}, {.time = 5000});
        };
    };
    setups["b"] = [&](RecordingScene& s) {
        s.onEntered = [&](RecordingScene&) {
            // Inside the slide's completion: detach now, destroy at the safe point.
            scenes.removeScene("a");
            EXPECT_EQ(rec.log.back(), "b:entered");
            EXPECT_EQ(scenes.find("a"), nullptr);
            EXPECT_FALSE(aView.lock()->onStage());
            EXPECT_FALSE(aView.expired());
        };
    };
    scenes.gotoScene("a");
    advance(20);
    aView = scenes.find("a")->viewPtr();
    rec.take();
    scenes.gotoScene("b", {.effect = Slide::Left, .time = 200});
    // Step the animator alone: the slide ends inside this step.
    for (int i = 0; i < 20 && !std::count(rec.log.begin(), rec.log.end(), "b:entered"); ++i) {
        // At most 20 steps, about 333 ms, which is enough for the 200 ms slide. No whole frame
        // runs here, so the removed scene is not yet destroyed and the state in between can be
        // checked.
        now += 1000.0 / 60.0;
        animator.step(now);
    }
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"b:create", "a:exiting", "b:aboutToEnter", "a:exited", "b:entered"}));
    // The safe point, called by hand: destroyed() runs now and the view is released with the
    // scene.
    scenes.collect();
    EXPECT_EQ(rec.log.back(), "a:destroyed");
    EXPECT_TRUE(aView.expired());
    // The tween may already have moved the box, so its present position is the reference, not its
    // starting one.
    const float boxX = box->x;
    advance(6000);
    EXPECT_FALSE(timerFired);
    EXPECT_FLOAT_EQ(box->x, boxX);
    EXPECT_EQ(scenes.liveScenes(), std::vector<std::string>{"b"});
    scenes.removeScene("a");  // already gone: harmless
    scenes.removeScene("zzz");
}

// The removed scene is the one sliding in, 100 ms into 500. The transition must still come to an
// end, or inTransition() would stay true.
TEST_F(SceneManagerTest, RemovingTheIncomingSceneMidSlideLeavesNoTransitionHanging) {
    scenes.gotoScene("a");
    advance(20);
    scenes.gotoScene("b", {.effect = Slide::Left, .time = 500});
    advance(100);
    scenes.removeScene("b");
    advance(1000);
    EXPECT_FALSE(scenes.inTransition());
    // The next scene change works as usual.
    rec.take();
    ASSERT_TRUE(scenes.gotoScene("c"));
    advance(20);
    EXPECT_EQ(scenes.current(), "c");
    EXPECT_TRUE(viewOf("c").isVisible);
    EXPECT_EQ(viewOf("c").x, 0);
}

TEST_F(SceneManagerTest, UnknownOrCurrentSceneIsRefusedWithALogLine) {
    ptest::LogCapture logs;
    EXPECT_FALSE(scenes.gotoScene("appdata.nowhere"));
    EXPECT_TRUE(logs.contains("appdata.nowhere"));
    // Once the switch is finished, a is simply the current scene; asking for it again returns
    // false and leaves it current.
    ASSERT_TRUE(scenes.gotoScene("a"));
    advance(20);
    EXPECT_FALSE(scenes.gotoScene("a"));
    EXPECT_EQ(scenes.current(), "a");
}

TEST_F(SceneManagerTest, ClearDestroysEverySceneOnce) {
    scenes.gotoScene("a");
    advance(20);
    scenes.gotoScene("b", {.effect = Slide::Left});
    advance(100);
    rec.take();
    scenes.clear();
    auto log = rec.take();
    // Sorted because only the set of calls matters here, not which scene goes first. The list also
    // shows that clear() destroys at once, without waiting for a frame, and calls no exiting or
    // exited.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"a:destroyed", "b:destroyed"}));
    EXPECT_EQ(layer->numChildren(), 0u);
    // Later frames must neither deliver leftover handlers of the slide nor destroy a scene twice.
    advance(1000);
    EXPECT_TRUE(rec.log.empty());
}

}  // namespace
}  // namespace oxyra
