// Touch dispatch on the stage: front to back, visibility, focus, taps,
// the overlay, clipping, and nodes removed while a touch is delivered.
#include "platform/display/stage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/rect.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

using ptest::TouchWorld;

/// A 100 x 100 rectangle with its top-left at (x, y) that logs its touches.
std::shared_ptr<Rect> logger(Group& parent, float x, float y, const std::string& name,
                             std::vector<std::string>& log, bool handles = true) {
    auto r = parent.add<Rect>(100.0f, 100.0f);
    // With the anchor at 0, x and y name the top-left corner: a logger at (50, 50) covers 50 to
    // 150 both ways.
    r->anchorX = r->anchorY = 0;
    r->x = x, r->y = y;
    // The return value decides the dispatch: true takes the touch, false lets it go on to whatever
    // lies below. The log is held by reference and must be alive whenever a touch is delivered.
    r->onTouch([&log, name, handles](const TouchEvent& e) {
        log.push_back(name + ":" + toString(e.phase));
        return handles;
    });
    return r;
}

TEST(StageTouch, FrontmostFirstThenBelowThenScreenListeners) {
    TouchWorld w;
    std::vector<std::string> log;
    logger(w.stage.root(), 0, 0, "back", log);
    auto front = logger(w.stage.root(), 50, 50, "front", log, false);
    w.stage
        .addTouchListener([&](const TouchEvent& e) {
            log.push_back(std::string("screen:") + toString(e.phase));
            return true;
        })
        .detach();

    w.began(75, 75);       // both: front passes it on, back takes it
    // The third argument is the touch id. A new id starts a separate touch, as the earlier ones
    // have not been ended.
    w.began(125, 125, 1);  // only front, which passes it on: the screen gets it
    w.began(300, 300, 2);  // nothing there
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "back:began", "front:began", "screen:began",
                                             "screen:began"}));

    // Order follows the display list: sending front to the back flips it.
    log.clear();
    w.stage.root().toBack(front.get());
    w.began(75, 75, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"back:began"}));
}

TEST(StageTouch, InvisibleAndTransparentNodesAreNotHitUnlessHitTestable) {
    // One row of the table: the first three values belong to the rectangle, groupVisible to its
    // parent, and hit is the expected result.
    struct Case {
        bool visible;
        float alpha;
        bool hitTestable;
        bool groupVisible;
        bool hit;
    };
    // A node that is invisible or has alpha 0 is hit only when isHitTestable is set. The last row
    // shows that a hidden parent blocks a child that is visible itself.
    const Case cases[] = {
        {true, 1, false, true, true}, {false, 1, false, true, false}, {true, 0, false, true, false},
        {false, 1, true, true, true}, {true, 0, true, true, true},    {true, 1, false, false, false},
    };
    for (const Case& c : cases) {
        // A fresh world for each row, so no node or open touch of the row before can influence the
        // result.
        TouchWorld w;
        std::vector<std::string> log;
        auto g = w.display.newGroup();
        g->isVisible = c.groupVisible;
        auto r = logger(*g, 0, 0, "r", log);
        r->isVisible = c.visible;
        r->alpha = c.alpha;
        r->isHitTestable = c.hitTestable;
        w.began(50, 50);
        EXPECT_EQ(!log.empty(), c.hit)
            << c.visible << " " << c.alpha << " " << c.hitTestable << " " << c.groupVisible;
    }
}

TEST(StageTouch, FocusSendsTheRestOfTheTouchToOneNodeUntilItEnds) {
    TouchWorld w;
    std::vector<std::string> log;
    auto other = logger(w.stage.root(), 200, 200, "other", log);
    auto r = w.stage.root().add<Rect>(100.0f, 100.0f);
    r->anchorX = r->anchorY = 0;
    // Captures the local r by reference, not a shared_ptr copy, so the node does not keep itself
    // alive through its own listener.
    r->onTouch([&](const TouchEvent& e) {
        log.push_back(std::string("focused:") + toString(e.phase) + "@" +
                      std::to_string(static_cast<int>(e.x)));
        // Focus is bound to this touch id, and is set while the touch begins so that each later
        // phase comes here without a hit test.
        if (e.phase == TouchPhase::Began) w.stage.setFocus(r, e.id);
        EXPECT_EQ(e.target, r.get());
        // Stays 50 in all three phases, although x itself goes to 250: the start point belongs to
        // the touch, not to the event.
        EXPECT_EQ(e.xStart, 50);
        return true;
    });
    w.began(50, 50);
    // The point lies inside the other rectangle, which covers 200 to 300, so an ordinary hit test
    // would deliver the touch there.
    w.moved(250, 250);  // over the other node: still ours
    w.ended(250, 250);
    EXPECT_EQ(log, (std::vector<std::string>{"focused:began@50", "focused:moved@250", "focused:ended@250"}));
    log.clear();
    w.began(250, 250);  // a new touch is hit-tested again
    EXPECT_EQ(log, (std::vector<std::string>{"other:began"}));
}

TEST(StageTouch, FocusedNodeFreedMidTouchEndsItQuietly) {
    TouchWorld w;
    std::vector<std::string> log;
    logger(w.stage.root(), 0, 0, "below", log);
    auto r = w.stage.root().add<Rect>(100.0f, 100.0f);
    r->anchorX = r->anchorY = 0;
    r->onTouch([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) w.stage.setFocus(r, e.id);
        log.push_back("focused");
        return true;
    });
    w.stage
        .addTouchListener([&](const TouchEvent&) {
            log.push_back("screen");
            return true;
        })
        .detach();
    w.began(50, 50);
    r->removeSelf();
    r.reset();  // freed
    w.moved(60, 60);
    w.ended(60, 60);
    // Although (60, 60) lies on the node below, neither that node nor the screen listener inherits
    // the rest of the touch.
    EXPECT_EQ(log, (std::vector<std::string>{"focused"}));
}

// Here the test keeps the node alive, so it is leaving the stage, not the end of the object, that
// cuts off the touch.
TEST(StageTouch, FocusedNodeTakenOffTheStageHearsNoMoreOfTheTouch) {
    TouchWorld w;
    std::vector<std::string> log;
    auto r = w.stage.root().add<Rect>(100.0f, 100.0f);
    r->anchorX = r->anchorY = 0;
    r->onTouch([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) w.stage.setFocus(r, e.id);
        log.push_back(toString(e.phase));
        return true;
    });
    w.began(50, 50);
    r->removeSelf();  // still alive, held here, but gone from the screen
    w.moved(60, 60);
    w.ended(60, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"began"}));
    r->onTouch(nullptr);
}

TEST(StageTouch, TapsAreShortAndNearAndGoToTapListeners) {
    struct Case {
        float dx;
        double holdMs;
        bool tap;
    };
    // Each limit is tried from both sides: a movement of 8 held for 400 ms is still a tap, while a
    // movement of 30 or a hold of 700 ms is not.
    for (Case c : {Case{0, 50, true}, Case{8, 400, true}, Case{30, 50, false}, Case{0, 700, false}}) {
        TouchWorld w;
        int taps = 0, screenTaps = 0;
        auto r = w.stage.root().add<Rect>(100.0f, 100.0f);
        r->anchorX = r->anchorY = 0;
        r->onTap([&](const TapEvent& e) {
            ++taps;
            EXPECT_EQ(e.target, r.get());
            return true;
        });
        w.stage.addTapListener([&](const TapEvent&) { return ++screenTaps, true; }).detach();
        w.began(20, 20);
        w.moved(20 + c.dx, 20);
        w.advance(c.holdMs);
        // The finger lifts halfway back. With dx 30 it starts at 20, reaches 50 and ends at 35,
        // just 15 from its start, and this must still not count as a tap.
        w.ended(20 + c.dx / 2, 20);
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.dx << " " << c.holdMs;
        // Zero in every row: the node takes a real tap by returning true, and a failed tap must
        // not turn into one for the screen.
        EXPECT_EQ(screenTaps, 0);
        // An empty spot, where the tap reaches the screen listener.
        w.tap(300, 300);
        EXPECT_EQ(screenTaps, 1);
    }
}

TEST(StageTouch, OverlayIsHitBeforeTheRootAndInvisibleOverlayIsSkipped) {
    TouchWorld w;
    std::vector<std::string> log;
    logger(w.stage.root(), 0, 0, "scene", log);
    // Covers the same area as the scene's rectangle, so only the order of overlay and root decides
    // who gets the touch.
    auto shade = logger(w.stage.overlay(), 0, 0, "overlay", log);
    w.began(50, 50);
    w.stage.overlay().isVisible = false;
    w.began(50, 50, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"overlay:began", "scene:began"}));
}

TEST(StageTouch, ClippedGroupHitsOnlyInsideItsClip) {
    TouchWorld w;
    std::vector<std::string> log;
    auto list = w.display.newGroup();
    list->x = 100, list->y = 100;
    // The clip is in the group's own coordinates. With the group at (100, 100) it lets through 100
    // to 200 across and 100 to 150 down, so y 120 is inside, while y 170, local 70, is outside.
    list->clip = Bounds{0, 0, 100, 50, false};
    auto row = logger(*list, 0, 0, "row", log);  // 100 x 100, half hidden by the clip
    w.began(150, 120);
    w.began(150, 170, 1);  // inside the row, outside the clip
    EXPECT_EQ(log, (std::vector<std::string>{"row:began"}));
    EXPECT_TRUE(row->hitTest({150, 170}));  // the row itself would be hit
    EXPECT_FALSE(list->hitTest({150, 170}));
}

TEST(StageTouch, NodeRemovedByAListenerAboveIsNotHitByTheSameTouch) {
    TouchWorld w;
    std::vector<std::string> log;
    auto below = logger(w.stage.root(), 0, 0, "below", log);
    auto above = w.stage.root().add<Rect>(100.0f, 100.0f);
    above->anchorX = above->anchorY = 0;
    // Returns false, so the dispatch goes on to the nodes beneath. The test still owns the removed
    // node, which means the stage has to notice that it is detached and not merely that it is
    // gone.
    above->onTouch([&](const TouchEvent&) {
        log.push_back("above");
        below->removeSelf();  // detached at once: no longer hit
        return false;
    });
    w.began(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"above"}));
}

TEST(StageTouch, NodeRemovingItselfInItsListenerLivesUntilTheListenerReturns) {
    TouchWorld w;
    std::weak_ptr<Node> watch;
    int calls = 0;
    {
        auto r = w.stage.root().add<Rect>(100.0f, 100.0f);
        r->anchorX = r->anchorY = 0;
        watch = r;
        // A raw pointer on purpose: a shared_ptr in the listener would let the node own itself,
        // and watch would never expire.
        Rect* raw = r.get();
        r->onTouch([raw, &watch, &calls](const TouchEvent&) {
            ++calls;
            // The local r has gone out of scope by now, so this drops the parent's reference, the
            // last one the test knows of. The dispatch itself must hold the node until the
            // listener returns.
            raw->removeSelf();
            EXPECT_FALSE(watch.expired());
            raw->fill = Color{1, 0, 0};  // still a valid object
            raw->onTouch(nullptr);       // and it may even drop this very listener
            return true;
        });
    }
    w.began(50, 50);
    EXPECT_TRUE(watch.expired());
    // The rest of the touch finds no node any more, and calls stays at 1.
    w.ended(50, 50);
    EXPECT_EQ(calls, 1);
}

TEST(StageTouch, CancelAllTouchesCancelsAndForgetsThem) {
    TouchWorld w;
    std::vector<std::string> log;
    auto r = w.stage.root().add<Rect>(100.0f, 100.0f);
    r->anchorX = r->anchorY = 0;
    r->onTouch([&](const TouchEvent& e) {
        log.push_back(toString(e.phase));
        if (e.phase == TouchPhase::Began) w.stage.setFocus(r, e.id);
        return true;
    });
    w.began(50, 50);
    // Outside the rectangle, so this move arrives through the focus alone.
    w.moved(300, 300);
    w.stage.cancelAllTouches(w.now);
    // Back over the rectangle: a touch that was still known, or hit-tested anew, would show up in
    // the log.
    w.moved(60, 60);  // the rest of a cancelled touch is ignored
    w.ended(60, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

TEST(StageTouch, MovesOfATouchThatNeverBeganAreIgnored) {
    TouchWorld w;
    std::vector<std::string> log;
    auto r = logger(w.stage.root(), 0, 0, "r", log);
    // Focusing an unknown id must not create a touch. Touch 7 is therefore ignored like touch 8,
    // which was never mentioned before, although both points lie on the rectangle.
    w.stage.setFocus(r, 7);  // no touch 7 in progress: nothing to focus
    w.moved(50, 50, 7);
    w.ended(50, 50, 7);
    w.moved(50, 50, 8);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace oxyra
