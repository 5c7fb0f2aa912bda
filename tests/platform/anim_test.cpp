// Timers, tweens and frame listeners on the virtual clock; handles.
#include "platform/anim/animator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/group.hpp"
#include "platform/display/rect.hpp"

namespace oxyra {
namespace {

// The steps bracket the due time: a 100 ms timer made at time 0 stays quiet at 50 and fires at
// exactly 100. Its handle already reads as inactive inside the callback, so cancelling there has
// nothing left to stop.
TEST(AnimTimers, OneShotFiresOnceAtItsTimeAndIsDoneBeforeItsCallback) {
    Animator a;
    int fired = 0;
    Handle h;
    // Starts true so that the check below fails unless the callback really ran and saw an inactive
    // handle.
    bool activeInside = true;
    h = a.after(100, [&] {
        ++fired;
        activeInside = h.active();
        h.cancel();  // harmless from inside
    });
    a.step(50);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(h.active());
    a.step(100);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(activeInside);
    a.step(300);
    a.step(1000);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(a.pendingTimers(), 0u);
    h.cancel();  // after completion: harmless
    Handle none;
    none.cancel();  // null handle: harmless
    EXPECT_TRUE(none.null());
}

TEST(AnimTimers, TimerCreatedDuringAStepFiresOnALaterStepEvenWithZeroDelay) {
    Animator a;
    std::vector<std::string> log;
    a.after(10, [&] {
         // now() is the time of the step, not the due time: the timer is due at 10 but logs 16.
         log.push_back("outer@" + std::to_string(static_cast<int>(a.now())));
         // Due at 16 + 0, so already due in the running step, yet it must wait for the next one.
         // Otherwise a callback that kept making zero-delay timers could hold a single step for
         // ever.
         a.after(0, [&] { log.push_back("inner@" + std::to_string(static_cast<int>(a.now()))); }).detach();
     }).detach();
    bool once = false;
    a.onFrame([&](const FrameEvent&) {
         // Frame listeners run in the same step after timers: a timer made here
         // waits too.
         if (!once) {
             // The listener runs in every step; without this flag each step would add another
             // timer and another log entry.
             once = true;
             a.after(0, [&] {
                  log.push_back("fromFrame@" + std::to_string(static_cast<int>(a.now())));
              }).detach();
         }
     }).detach();
    a.step(16);
    EXPECT_EQ(log, (std::vector<std::string>{"outer@16"}));
    a.step(33);
    // Both timers are due at 16 and fire in the order they were made.
    EXPECT_EQ(log, (std::vector<std::string>{"outer@16", "inner@33", "fromFrame@33"}));

    // Made between steps, a zero-delay timer fires at the very next step.
    a.after(0, [&] { log.push_back("between"); }).detach();
    a.step(34);
    EXPECT_EQ(log.back(), "between");
}

TEST(AnimTimers, RepeatingTimerKeepsItsPhaseAndFiresAtMostOncePerStep) {
    Animator a;
    std::vector<std::pair<int, int>> fires;  // (count, time)
    a.every(100, [&](int n) { fires.emplace_back(n, static_cast<int>(a.now())); }).detach();
    // Due times are 100, 200 and 300. The step to 130 fires the first; the next stays due at 200,
    // not 230, so 210 fires it; 290 is too early for the third, which 330 fires.
    for (double t : {30.0, 130.0, 210.0, 290.0, 330.0}) a.step(t);
    EXPECT_EQ(fires, (std::vector<std::pair<int, int>>{{1, 130}, {2, 210}, {3, 330}}));

    // A stall of several intervals gives one firing, and the next ones stay on
    // the 100 ms grid of the start.
    fires.clear();
    a.step(760);  // due 400..700 all missed
    a.step(790);
    a.step(800);
    a.step(899);
    a.step(900);
    // The count goes up once per firing, not once per interval: 760 is number 4 although four due
    // times had passed. The next due time is then 800, so 790 and 899 fire nothing.
    EXPECT_EQ(fires, (std::vector<std::pair<int, int>>{{4, 760}, {5, 800}, {6, 900}}));
}

TEST(AnimTimers, IterationsCancellationAndDueOrderWithinAStep) {
    Animator a;
    std::vector<std::string> log;
    // The last argument limits the firings: ten steps of 10 ms would otherwise give ten entries.
    a.every(
         10, [&](int n) { log.push_back("three#" + std::to_string(n)); }, 3)
        .detach();
    for (int t = 10; t <= 100; t += 10) a.step(t);
    EXPECT_EQ(log, (std::vector<std::string>{"three#1", "three#2", "three#3"}));

    // Due order, not creation order; an earlier callback can cancel a later timer.
    log.clear();
    // The clock stands at 100 here, so the four timers are due at 150, 130, 140 and 145, and the
    // one step to 200 covers them all.
    Handle late = a.after(50, [&] { log.push_back("late"); });
    // Declared empty first because the cancelling callback refers to it before its timer exists.
    Handle victim;
    a.after(30, [&] { log.push_back("early"); }).detach();
    a.after(40, [&] {
         log.push_back("canceller");
         victim.cancel();
     }).detach();
    victim = a.after(45, [&] { log.push_back("victim"); });
    // The victim is already due when this step begins, so a cancelled timer must be skipped even
    // in the middle of a step.
    a.step(200);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "canceller", "late"}));

    // A repeating timer that cancels itself stops.
    int n = 0;
    Handle self;
    self = a.every(10, [&](int) {
        // The second firing comes at 220; the steps go on to 300, so a timer that survived its own
        // cancel would push n past 2.
        if (++n == 2) self.cancel();
    });
    for (int t = 210; t <= 300; t += 10) a.step(t);
    EXPECT_EQ(n, 2);
}

TEST(AnimTimers, TimeNeverGoesBackwards) {
    Animator a;
    std::vector<double> dts;
    a.onFrame([&](const FrameEvent& e) { dts.push_back(e.dt); }).detach();
    a.step(100);
    // An earlier time is held at 100 and gives dt 0. The next step therefore measures 120 - 100 =
    // 20, not 120 - 50 = 70.
    a.step(50);
    a.step(120);
    EXPECT_EQ(a.now(), 120);
    EXPECT_EQ(dts, (std::vector<double>{100, 0, 20}));
}

TEST(AnimTweens, MovesLinearlyEndsExactlyAndCompletesOnce) {
    Animator a;
    auto root = std::make_shared<Group>();
    auto r = root->add<Rect>(10.0f, 10.0f);
    r->x = 0, r->alpha = 1;
    int done = 0;
    a.step(0);
    // Only the properties named here are animated. At 100 of 400 ms a quarter is done: x is 0 +
    // 100 * 0.25 = 25 and alpha is 1 - 0.25 = 0.75.
    a.to(r, {.x = 100.0f, .alpha = 0.0f}, {.time = 400, .onComplete = [&] { ++done; }}).detach();
    a.step(100);
    EXPECT_FLOAT_EQ(r->x, 25);
    EXPECT_FLOAT_EQ(r->alpha, 0.75f);
    EXPECT_EQ(a.runningTweens(), 1u);
    // One millisecond short of the end, so completion must not have been reported yet.
    a.step(399);
    EXPECT_EQ(done, 0);
    a.step(450);  // past the end: exact end values
    EXPECT_FLOAT_EQ(r->x, 100);
    EXPECT_FLOAT_EQ(r->alpha, 0);
    EXPECT_EQ(done, 1);
    a.step(900);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(a.runningTweens(), 0u);
}

TEST(AnimTweens, EasingShapesTheMiddle) {
    struct Case {
        Easing e;
        float atQuarter;
    };
    // A quarter of the way in, t is 0.25: linear gives 25, InQuad t * t = 0.0625, OutQuad 1 - 0.75
    // * 0.75 = 0.4375, and InOutQuad 2 * t * t = 0.125, each times 100.
    for (Case c : {Case{Easing::Linear, 25}, Case{Easing::InQuad, 6.25f}, Case{Easing::OutQuad, 43.75f},
                   Case{Easing::InOutQuad, 12.5f}}) {
        Animator a;
        auto r = std::make_shared<Rect>(1.0f, 1.0f);
        a.to(r, {.y = 100.0f}, {.time = 100, .easing = c.e}).detach();
        a.step(0);
        a.step(25);
        EXPECT_NEAR(r->y, c.atQuarter, 1e-3) << static_cast<int>(c.e);
        a.step(100);
        EXPECT_FLOAT_EQ(r->y, 100);
    }
}

TEST(AnimTweens, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    Animator a;
    auto r = std::make_shared<Rect>(1.0f, 1.0f);
    r->x = 0;
    // The movement runs from 200 to 300. With its start read at 200, x is 50 + (100 - 50) * 0.5 =
    // 75 at 250; a start read at creation would give 50 there.
    a.to(r, {.x = 100.0f}, {.time = 100, .delay = 200}).detach();
    a.step(100);
    EXPECT_FLOAT_EQ(r->x, 0);
    r->x = 50;  // moved meanwhile: the tween starts from here
    a.step(200);
    EXPECT_FLOAT_EQ(r->x, 50);
    a.step(250);
    EXPECT_FLOAT_EQ(r->x, 75);
}

TEST(AnimTweens, FromSetsNowAndReturnsToTheCurrentValues) {
    Animator a;
    auto r = std::make_shared<Rect>(1.0f, 1.0f);
    r->xScale = 1, r->rotation = 30;
    a.from(r, {.xScale = 3.0f}, {.time = 100}).detach();
    // Checked before any step: from() writes the starting value at once, so no frame shows the old
    // scale. The target is the 1 that it replaced, which makes the halfway value 2.
    EXPECT_FLOAT_EQ(r->xScale, 3);
    EXPECT_FLOAT_EQ(r->rotation, 30);  // not asked for: untouched
    a.step(50);
    EXPECT_FLOAT_EQ(r->xScale, 2);
    a.step(100);
    EXPECT_FLOAT_EQ(r->xScale, 1);
}

TEST(AnimTweens, CancelledTweenStopsWhereItIsWithoutCallback) {
    Animator a;
    auto r = std::make_shared<Rect>(1.0f, 1.0f);
    bool done = false;
    ScopedHandle h = a.to(r, {.x = 100.0f}, {.time = 100, .onComplete = [&] { done = true; }});
    a.step(0);
    a.step(50);
    h.cancel();
    a.step(200);
    // Cancelling neither jumps to the target nor goes back to the start: x keeps the value of the
    // step at 50.
    EXPECT_FLOAT_EQ(r->x, 50);
    EXPECT_FALSE(done);
}

TEST(AnimTweens, TweenOfAFreedNodeStopsQuietly) {
    Animator a;
    auto r = std::make_shared<Rect>(1.0f, 1.0f);
    bool done = false;
    Handle h = a.to(r, {.x = 100.0f}, {.time = 100, .onComplete = [&] { done = true; }});
    a.step(10);
    // Drops the only owner. The tween must not keep the node alive, and must notice that it has
    // gone before writing x again.
    r.reset();
    a.step(50);
    a.step(200);
    EXPECT_FALSE(done);
    EXPECT_FALSE(h.active());
    EXPECT_EQ(a.runningTweens(), 0u);

    // Freed before it even started.
    auto s = std::make_shared<Rect>(1.0f, 1.0f);
    a.to(s, {.x = 1.0f}, {.time = 10, .delay = 100, .onComplete = [&] { done = true; }}).detach();
    // The node goes while the delay is still running, so the tween finds nothing to read its start
    // from at 100.
    s.reset();
    a.step(400);
    EXPECT_FALSE(done);
}

TEST(AnimTweens, NodeRemovedInsideItsOwnCompletionIsDetachedAtOnceAndFreedAfterTheCallback) {
    Animator a;
    auto root = std::make_shared<Group>();
    std::weak_ptr<Node> watch;
    {
        auto r = root->add<Rect>(1.0f, 1.0f);
        watch = r;
        // The callback takes a raw pointer, since a captured shared_ptr would itself keep the node
        // alive and hide whether the animator does. Once r leaves this block, the group is the
        // owner that removeSelf() takes away.
        Node* raw = r.get();
        a.to(r, {.x = 10.0f},
             {.time = 50,
              .onComplete =
                  [raw, root, &watch] {
                      raw->removeSelf();
                      EXPECT_EQ(raw->parent(), nullptr);
                      EXPECT_EQ(root->numChildren(), 0u);
                      // Still alive for the rest of the callback.
                      EXPECT_FALSE(watch.expired());
                      // With the group's reference gone, this write is valid only because the node
                      // is held until the callback returns.
                      raw->x = 99;
                  }})
            .detach();
    }
    a.step(0);
    a.step(60);
    EXPECT_TRUE(watch.expired());
}

TEST(AnimFrames, OrderInAStepIsTimersThenTweensThenFrameListeners) {
    Animator a;
    auto r = std::make_shared<Rect>(1.0f, 1.0f);
    std::vector<std::string> log;
    // The timer sees x before this step's tween moves it, so it logs 0, while the frame listener
    // logs the final 100.
    a.after(20, [&] { log.push_back("timer x=" + std::to_string(static_cast<int>(r->x))); }).detach();
    a.to(r, {.x = 100.0f}, {.time = 20, .onComplete = [&] { log.push_back("tween done"); }}).detach();
    Handle f = a.onFrame([&](const FrameEvent& e) {
        log.push_back("frame t=" + std::to_string(static_cast<int>(e.time)) +
                      " x=" + std::to_string(static_cast<int>(r->x)));
    });
    a.step(0);
    // Drops the entry the frame listener made in the step at 0.
    log.clear();
    a.step(20);
    EXPECT_EQ(log, (std::vector<std::string>{"timer x=0", "tween done", "frame t=20 x=100"}));
    f.cancel();
    a.step(40);
    EXPECT_EQ(log.size(), 3u);
}

TEST(Handles, ScopedHandleAndBagCancelWhatTheyHold) {
    Animator a;
    int fired = 0;
    {
        ScopedHandle s = a.after(10, [&] { ++fired; });
        // The move hands the timer over, so cancelling s must leave it alone. It is then cancelled
        // when moved goes out of scope, which keeps fired at 0.
        ScopedHandle moved = std::move(s);
        s.cancel();  // moved-from: holds nothing
        EXPECT_TRUE(moved.active());
    }
    a.step(100);
    EXPECT_EQ(fired, 0);

    ScopedHandle re = a.after(10, [&] { fired += 10; });
    re = a.after(10, [&] { fired += 100; });  // reassigning cancels the first
    a.step(200);
    // 100 and not 110: the first timer was cancelled when re took the second.
    EXPECT_EQ(fired, 100);

    auto bag = std::make_unique<HandleBag>();
    for (int i = 0; i < 200; ++i) bag->add(a.every(5, [&](int) { ++fired; }));
    auto r = std::make_shared<Rect>(1.0f, 1.0f);
    bag->add(a.to(r, {.x = 10.0f}, {.time = 100}));
    // The tween in the bag is not counted among the timers.
    EXPECT_EQ(a.pendingTimers(), 200u);
    // Destroying the bag cancels all it holds: by 300 each surviving 5 ms timer would have raised
    // fired above 100, and the tween would have moved x.
    bag.reset();
    a.step(300);
    EXPECT_EQ(fired, 100);
    EXPECT_EQ(a.pendingTimers(), 0u);
    EXPECT_FLOAT_EQ(r->x, 0);
}

TEST(Handles, HandleOutlivingItsSystemIsHarmless) {
    Handle h;
    {
        Animator a;
        h = a.after(10, [] {});
        EXPECT_TRUE(h.active());
    }
    // The animator is gone, so the handle must be able to tell this without reaching into it.
    EXPECT_FALSE(h.active());
    h.cancel();
}

}  // namespace
}  // namespace oxyra
