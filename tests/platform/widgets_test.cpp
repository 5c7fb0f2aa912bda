// Widgets driven by real touches and keys on the virtual clock: the button's
// state table, the table view's row phases and scrolling, the scroll view,
// and the text field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/utf8.hpp"
#include "platform/widgets/button.hpp"
#include "platform/widgets/scroll_view.hpp"
#include "platform/widgets/table_view.hpp"
#include "platform/widgets/text_field.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

using ptest::TouchWorld;

// -------------------------------------------------------------------- button

class ButtonTest : public ::testing::Test {
protected:
    // Position is the centre of the button, and the handlers only count, so each test compares the
    // counters with the touches it has sent.
    ButtonTest() {
        ButtonOptions def;
        def.defaultFile = "images/button.png";
        def.overFile = "images/button_over.png";
        def.width = 100, def.height = 40;
        def.label = "Play";
        def.onPress = [this](const TouchEvent&) { ++presses; };
        def.onRelease = [this](const TouchEvent&) { ++releases; };
        button = w.widgets.newButton(nullptr, def);
        button->x = 160, button->y = 240;  // box 110..210 x 220..260
    }
    /// True when the pressed picture is shown instead of the normal one.
    bool looksPressed() const {
        // Relies on the child order: the normal picture first, the pressed one second. The check
        // fails if both or neither are visible, so a half-finished switch shows up in every test
        // that calls this.
        const bool normal = button->child(0)->isVisible, over = button->child(1)->isVisible;
        EXPECT_NE(normal, over);
        return over;
    }

    // Declared before the button so that it is destroyed after it, as members go in reverse order.
    TouchWorld w;
    std::shared_ptr<Button> button;
    int presses = 0, releases = 0;
};

TEST_F(ButtonTest, StateTable) {
    // One touch event and the look expected right after it.
    struct Step {
        char phase;  // b(egan) m(oved) e(nded) c(ancelled)
        float x, y;
        bool pressedLook;
    };
    // A full touch from began to its end, with the number of releases it must fire.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int fires;
    };
    // The button ends at y = 260, so the third point lies 40 below it and the last is far off on
    // both axes; the first two are inside.
    const Point in{160, 240}, in2{200, 250}, out{160, 300}, far{10, 470};
    const std::vector<Case> cases = {
        {"press and release inside", {{'b', in.x, in.y, true}, {'e', in2.x, in2.y, false}}, 1},
        {"move out disarms",
         {{'b', in.x, in.y, true}, {'m', out.x, out.y, false}, {'e', out.x, out.y, false}},
         0},
        {"move back in re-arms",
         {{'b', in.x, in.y, true},
          {'m', far.x, far.y, false},
          {'m', in2.x, in2.y, true},
          {'e', in2.x, in2.y, false}},
         1},
        {"began outside never arms",
         {{'b', out.x, out.y, false}, {'m', in.x, in.y, false}, {'e', in.x, in.y, false}},
         0},
        {"cancelled", {{'b', in.x, in.y, true}, {'c', in.x, in.y, false}}, 0},
    };
    // All cases share one button, so each must finish with an ended or cancelled step, or the next
    // would start with a finger still down.
    for (const Case& c : cases) {
        // Clears the counts of the previous case, as the checks below expect totals for one case.
        releases = presses = 0;
        for (const Step& s : c.steps) {
            w.advance(20);
            // Any letter other than b, m and e counts as cancelled, so a mistyped phase would not
            // be reported.
            const TouchPhase ph = s.phase == 'b'   ? TouchPhase::Began
                                  : s.phase == 'm' ? TouchPhase::Moved
                                  : s.phase == 'e' ? TouchPhase::Ended
                                                   : TouchPhase::Cancelled;
            w.stage.touch(ph, s.x, s.y, 0, w.now);
            EXPECT_EQ(looksPressed(), s.pressedLook) << c.what << " after " << s.phase;
        }
        EXPECT_EQ(releases, c.fires) << c.what;
        // onPress is expected once when the first step is at the inside point and not at all
        // otherwise. The exact float comparison works because the steps copy those same values.
        EXPECT_EQ(presses, c.steps[0].x == in.x && c.steps[0].y == in.y ? 1 : 0) << c.what;
    }
}

TEST_F(ButtonTest, KeepsTheFingerWhileArmedAndFiresOncePerPress) {
    std::vector<std::string> log;
    auto other = w.display.newRect(nullptr, 160, 320, 100, 40);
    // The comma operator records the phase and then returns true, which marks the touch as
    // handled.
    other->onTouch([&](const TouchEvent& e) { return log.push_back(toString(e.phase)), true; });
    w.began(160, 240);
    w.moved(160, 320);  // over the other node: still the button's finger
    w.moved(160, 240);
    w.ended(160, 240);
    // Not even a moved event reached the other node while the button held the finger.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(releases, 1);
    w.tap(160, 240);
    EXPECT_EQ(releases, 2);
    w.tap(160, 320);  // the focus ended with the touch
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
}

// Touches are told apart by id: the button follows finger 0, and neither the start nor the end of
// finger 1 on the same spot may change its state.
TEST_F(ButtonTest, ASecondFingerDoesNotTakeOverThePress) {
    w.began(160, 240, 0);
    w.began(160, 240, 1);
    w.ended(160, 240, 1);  // the second finger lifts: nothing fires
    EXPECT_EQ(releases, 0);
    EXPECT_TRUE(button->isArmed());
    w.ended(160, 240, 0);
    EXPECT_EQ(releases, 1);
}

TEST_F(ButtonTest, DisabledButtonLetsTouchesThrough) {
    std::vector<std::string> log;
    auto below = w.display.newRect(nullptr, 160, 240, 300, 300);
    // Moved behind the button, so the button would get the touch first if it were enabled.
    w.stage.root().toBack(below.get());
    below->onTouch([&](const TouchEvent& e) { return log.push_back(toString(e.phase)), true; });
    button->setEnabled(false);
    w.tap(160, 240);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(looksPressed());
    // Both phases arrive at the node below, each exactly once.
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ButtonTest, DisablingDuringAPressClearsItWithoutFiring) {
    w.began(160, 240);
    EXPECT_TRUE(looksPressed());
    button->setEnabled(false);
    EXPECT_FALSE(looksPressed());
    EXPECT_FALSE(button->isArmed());
    button->setEnabled(true);  // even enabled again, this touch is over for it
    // The finger stays inside the button's box, so a release would fire here if enabling had armed
    // the button again.
    w.moved(170, 245);
    w.ended(170, 245);
    EXPECT_EQ(releases, 0);
    // A new touch works normally, so only the interrupted one was lost.
    w.tap(160, 240);
    EXPECT_EQ(releases, 1);
}

TEST_F(ButtonTest, HandlerMayRemoveAndDropTheButton) {
    // A weak pointer does not keep the button alive, so it can show afterwards that the button was
    // really freed and not just hidden.
    std::weak_ptr<Node> watch = button;
    int below = 0;
    auto under = w.display.newRect(nullptr, 160, 240, 300, 300);
    w.stage.root().toBack(under.get());
    // Counts each touch event. One tap sends began and ended, so the final count of 2 means that
    // the first tap sent nothing down here.
    under->onTouch([&](const TouchEvent&) { return ++below, true; });
    under->onTap([&](const TapEvent&) { return true; });
    // Replaces the counting handler from the fixture, so this one has to count for itself. It
    // captures the fixture and not the button, because a shared pointer held here would keep the
    // button alive.
    button->setOnRelease([this](const TouchEvent&) {
        ++releases;
        button->removeSelf();
        button.reset();  // the last owner goes while the handler runs
    });
    w.tap(160, 240);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(watch.expired());
    w.tap(160, 240);  // the button is gone: the node below gets it
    EXPECT_EQ(below, 2);
}

TEST_F(ButtonTest, ButtonFreedWhilePressedEndsTheTouchQuietly) {
    w.began(160, 240);
    // Taking the button off the stage and dropping the last pointer leaves a touch in progress
    // without its target; the events that follow must be accepted and fire nothing.
    button->removeSelf();
    button.reset();
    w.moved(100, 100);
    w.ended(100, 100);
    EXPECT_EQ(releases, 0);
}

// ---------------------------------------------------------------- table view

class TableViewTest : public ::testing::Test {
protected:
    // Builds the table and numbers its rows. It is not in a constructor because the tests need
    // different row counts. With the default top, row n starts at 100 + 40 * (n - 1) on screen
    // until the list scrolls, so row 2 covers 140..180.
    void build(int rows, float top = 100, float height = 200) {
        TableViewOptions def;
        def.left = 0, def.top = top, def.width = 320, def.height = height, def.rowHeight = 40;
        def.onRowRender = [this](TableRow& r) { rendered.push_back(r.index); };
        def.onRowTouch = [this](const RowTouchEvent& e) {
            log.push_back(std::string(toString(e.phase)) + " " + std::to_string(e.index));
            // The row pointer may be null, so it is checked first; the index in the event is what
            // gets logged.
            if (e.row) {
                EXPECT_EQ(e.row->index, e.index);
            }
            // Runs the test's own hook after logging, so the phase is recorded even if the hook
            // deletes the rows.
            if (onTouch) onTouch(e);
        };
        table = w.widgets.newTableView(nullptr, def);
        for (int i = 0; i < rows; ++i) table->insertRow({{"n", i + 1}});
    }
    // The row must exist, and its first child must be the background rectangle: a missing row
    // would be a null dereference, another child type throws std::bad_cast.
    Color rowFill(int index) { return dynamic_cast<Rect&>(*table->row(index)->view->child(0)).fill; }
    // Returns the events so far and empties the log, so the next check sees only what came after.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    TouchWorld w;
    std::shared_ptr<TableView> table;
    std::vector<std::string> log;
    std::vector<int> rendered;
    std::function<void(const RowTouchEvent&)> onTouch;
    // Supplies the colours that build() leaves at their defaults, so the colour checks need no
    // copied values.
    const TableViewOptions defaults{};
};

TEST_F(TableViewTest, RowsAreNumberedFromOneAndRenderedOnInsert) {
    build(3);
    // Rendering happens during insertRow itself; no frame has been run yet.
    EXPECT_EQ(rendered, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(table->rowCount(), 3u);
    EXPECT_EQ(table->row(2)->params["n"], 2);
    // Valid numbers are 1 to 3 here; the numbers on either side give null.
    EXPECT_EQ(table->row(0), nullptr);
    EXPECT_EQ(table->row(4), nullptr);
    // Row positions are relative to the list, not the screen: two rows of 40 lie above row 3.
    EXPECT_FLOAT_EQ(table->row(3)->view->y, 80);

    // Rows of their own height stack up and are hit where they are drawn.
    table->insertRow({}, 100);  // row 4: 120..220 in the list, 220..320 on screen
    table->insertRow();
    EXPECT_FLOAT_EQ(table->row(5)->view->y, 220);
    // 290 on screen is 190 in the list, inside the tall row 4. If each row were taken as 40 high,
    // the same point would fall in row 5.
    w.tap(160, 290);
    EXPECT_EQ(take(), (std::vector<std::string>{"tap 4"}));
}

TEST_F(TableViewTest, QuickLiftIsATap) {
    build(10);
    // The finger lifts before the press delay has run out, so the row reports a single tap,
    // without press or release.
    w.tap(160, 160, 50);  // row 2 spans 140..180 on screen
    EXPECT_EQ(take(), (std::vector<std::string>{"tap 2"}));
    EXPECT_FALSE(table->isRowPressed(2));
}

TEST_F(TableViewTest, RestingFingerPressesThenReleases) {
    build(10);
    w.began(160, 160);
    // Together with the next advance this places the press delay between 90 and 120.
    w.advance(90);
    EXPECT_TRUE(log.empty());
    w.advance(30);
    EXPECT_EQ(take(), (std::vector<std::string>{"press 2"}));
    EXPECT_TRUE(table->isRowPressed(2));
    EXPECT_EQ(rowFill(2), defaults.pressedColor);
    EXPECT_EQ(rowFill(1), defaults.rowColor);
    w.ended(160, 160);
    // Once a press has been reported, lifting gives release and not tap.
    EXPECT_EQ(take(), (std::vector<std::string>{"release 2"}));
    EXPECT_EQ(rowFill(2), defaults.rowColor);
}

TEST_F(TableViewTest, MovingAPressedRowCancelsItAndScrolls) {
    build(10);
    w.began(160, 160);
    w.advance(150);
    // Throws away the press event, which another test already covers.
    take();
    w.moved(160, 150);  // within the slop: still pressed
    EXPECT_TRUE(log.empty());
    w.moved(160, 120);
    EXPECT_EQ(take(), (std::vector<std::string>{"cancelled 2"}));
    EXPECT_EQ(rowFill(2), defaults.rowColor);
    // The offset is the whole way from the first touch, 120 - 160 = -40, so the movement inside
    // the slop is not lost.
    EXPECT_FLOAT_EQ(table->scrollOffset(), -40);
    w.advance(200);  // the finger rests: no momentum
    w.ended(160, 120);
    w.advance(500);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(table->scrollOffset(), -40);

    // The rows moved with the content: row 3 is now where row 2 was.
    w.tap(160, 160);
    // The point is 60 below the window's top and 40 are scrolled away, so it hits 100 in the list,
    // and row 3 covers 80..120.
    EXPECT_EQ(take(), (std::vector<std::string>{"tap 3"}));
}

TEST_F(TableViewTest, QuickDragScrollsWithoutAnyRowEvent) {
    build(10);
    // The false leaves the finger down after the drag, so the offset can be read before the lift.
    w.drag(160, 280, 160, 200, 4, false);
    EXPECT_FLOAT_EQ(table->scrollOffset(), -80);
    w.advance(300);
    w.ended(160, 200);
    // The drag began before the press delay ran out, so no row was pressed and there is nothing to
    // cancel; the lift is no tap either.
    EXPECT_TRUE(log.empty());
}

TEST_F(TableViewTest, FlingCarriesOnThenStopsInsideTheRange) {
    build(40);                      // 1600 high in a 200 window
    w.drag(160, 290, 160, 110, 6);  // 180 units in 100 ms, lifted at speed
    const float atRelease = table->scrollOffset();
    EXPECT_FLOAT_EQ(atRelease, -180);
    w.advance(100);
    const float soon = table->scrollOffset();
    // More than 50 further units after the lift can only come from momentum.
    EXPECT_LT(soon, atRelease - 50);
    w.advance(5000);
    const float settled = table->scrollOffset();
    EXPECT_LT(settled, soon);
    // The lowest offset is the window height minus the content height, 200 - 1600 = -1400.
    EXPECT_GE(settled, -1400);
    w.advance(500);
    // A second look after more time shows that the list has stopped and is not just slow.
    EXPECT_FLOAT_EQ(table->scrollOffset(), settled);
    EXPECT_TRUE(log.empty());

    // A fling past the end springs back to the end.
    w.drag(160, 290, 160, 100, 3);
    w.drag(160, 290, 160, 100, 3);
    w.drag(160, 290, 160, 100, 3);
    w.drag(160, 290, 160, 100, 3);
    w.drag(160, 290, 160, 100, 3);
    w.drag(160, 290, 160, 100, 3);
    w.drag(160, 290, 160, 100, 3);
    // The list was already past -230, and the seven drags ask for 7 * 190 = 1330 more, so the end
    // is reached even without counting momentum. The long wait lets the spring finish.
    w.advance(5000);
    EXPECT_FLOAT_EQ(table->scrollOffset(), -1400);
}

TEST_F(TableViewTest, TheWheelScrollsTheListWithoutTouchingARow) {
    build(10);  // 400 of rows in a 200 window, from y 100
    EXPECT_TRUE(w.stage.wheel(160, 150, 80));
    EXPECT_FLOAT_EQ(table->scrollOffset(), -80);
    EXPECT_TRUE(w.stage.wheel(160, 150, 1000));
    EXPECT_FLOAT_EQ(table->scrollOffset(), -200);
    EXPECT_FALSE(w.stage.wheel(160, 50, -40));  // above the list
    EXPECT_FLOAT_EQ(table->scrollOffset(), -200);
    EXPECT_TRUE(take().empty()) << "no row was pressed or tapped";
    // What lies under the pointer now is a later row.
    w.tap(160, 110);
    EXPECT_EQ(take(), (std::vector<std::string>{"tap 6"}));
}

TEST_F(TableViewTest, CancelledTouchGivesCancelledToAPressedRow) {
    build(10);
    // 220 on screen is 120 in the list, exactly where row 3 ends and row 4 begins; the shared edge
    // belongs to the lower row.
    w.began(160, 220);
    w.advance(150);
    EXPECT_EQ(take(), (std::vector<std::string>{"press 4"}));
    // Cancels from the stage and not by a finger event; the pressed row must still be told and get
    // its normal colour back.
    w.stage.cancelAllTouches(w.now);
    EXPECT_EQ(take(), (std::vector<std::string>{"cancelled 4"}));
    EXPECT_EQ(rowFill(4), defaults.rowColor);
}

TEST_F(TableViewTest, TouchesBelowTheLastRowOrOutsideTheWindowSelectNothing) {
    // Two rows fill only 100..180 of a window that reaches to 300.
    build(2);
    w.tap(160, 250);  // inside the window, below the rows
    w.tap(160, 320);  // below the window
    w.began(160, 250);
    // Resting past the press delay must not select a row either, so an empty spot is tested for
    // press as well as for tap.
    w.advance(300);
    w.ended(160, 250);
    EXPECT_TRUE(log.empty());
}

TEST_F(TableViewTest, HandlerMayDeleteAllRows) {
    build(5);
    // Deletes the rows from inside the callback that reports one of them, so the table must not
    // use that row once the callback returns.
    onTouch = [this](const RowTouchEvent& e) {
        if (e.phase == RowPhase::Press) table->deleteAllRows();
    };
    w.began(160, 120);
    w.advance(150);
    EXPECT_EQ(take(), (std::vector<std::string>{"press 1"}));
    EXPECT_EQ(table->rowCount(), 0u);
    // The pressed row no longer exists, so the lift reports no release.
    w.ended(160, 120);
    EXPECT_TRUE(log.empty());
    onTouch = nullptr;
    // Numbering starts again at 1 after all rows are deleted, and the table still takes touches.
    table->insertRow();
    w.tap(160, 120);
    EXPECT_EQ(log.back(), "tap 1");
}

// --------------------------------------------------------------- scroll view

class ScrollViewTest : public ::testing::Test {
protected:
    // The window covers 40..340 on screen and the page is 1000 high, so the offset can go from 0
    // down to 300 - 1000 = -700.
    ScrollViewTest() {
        view = w.widgets.newScrollView(nullptr, {.left = 0, .top = 40, .width = 320, .height = 300});
        auto page = w.display.newRect(&view->content(), 0, 0, 320, 1000, Color{0.9f, 0.9f, 0.9f});
        // Puts the page's top left corner at the content origin. With a centred anchor it would
        // reach from -500 to 500, and half of it would lie above the start.
        page->anchorX = page->anchorY = 0;
    }
    TouchWorld w;
    std::shared_ptr<ScrollView> view;
};

TEST_F(ScrollViewTest, ScrollsVerticallyOnlyWithTheFinger) {
    // No height was set, so this one comes from the page inside the view.
    EXPECT_FLOAT_EQ(view->scrollHeight(), 1000);
    // The finger goes up by 200 and right by 150; only the vertical part may show in the offset.
    w.drag(100, 300, 250, 100, 10, false);  // sideways too
    EXPECT_FLOAT_EQ(view->scrollOffset(), -200);
    EXPECT_FLOAT_EQ(view->content().y, -200);
    EXPECT_FLOAT_EQ(view->content().x, 0);
    // The finger rests before it lifts, so the lift has no speed and the offset must hold
    // afterwards.
    w.advance(200);
    w.ended(250, 100);
    w.advance(1000);
    EXPECT_FLOAT_EQ(view->scrollOffset(), -200);
}

TEST_F(ScrollViewTest, OffsetIsClampedAndOverscrollSpringsBack) {
    view->scrollTo(-5000);
    EXPECT_FLOAT_EQ(view->scrollOffset(), -700);
    view->scrollTo(50);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
    // A height set by hand replaces the measured one, and the limit becomes 300 - 2000 = -1700.
    view->setScrollHeight(2000);
    view->scrollTo(-5000);
    EXPECT_FLOAT_EQ(view->scrollOffset(), -1700);
    view->scrollTo(0);

    // Dragging down at the top gives resistance, then it springs back.
    w.drag(160, 100, 160, 250, 10, false);
    // The finger moved 150 but the content only 50, a third of it. scrollTo stops at the limit,
    // whereas a finger may pull past it.
    EXPECT_FLOAT_EQ(view->scrollOffset(), 50);
    w.advance(200);
    w.ended(160, 250);
    w.advance(1000);
    // After the lift the content returns to the top by itself.
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
}

TEST_F(ScrollViewTest, TouchesOutsideTheWindowDoNotScroll) {
    w.drag(160, 20, 160, 0, 5);     // above the view
    w.drag(160, 400, 160, 350, 5);  // below it, where the hidden content lies
    // The content reaches below the window, but a touch there must not count, because only the
    // window takes part. Both drags also lift at speed, so no momentum may appear.
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
}

TEST_F(ScrollViewTest, TheWheelScrollsTheViewUnderThePointerWithinItsEnds) {
    // A button on the page lies over the view: the wheel goes through it.
    int pressed = 0;
    auto button = w.display.newRect(&view->content(), 160, 100, 200, 60, Color{0, 0, 1});
    button->onTouch([&](const TouchEvent&) { return ++pressed, true; });
    struct Step {
        float x, y, dy;
        bool taken;
        float offset;
    };
    const Step steps[] = {
        {160, 140, 120, true, -120},    // over the button
        {20, 300, -50, true, -70},      // up again
        {160, 200, 5000, true, -700},   // no further than the end
        {160, 20, -100, false, -700},   // above the view: nothing takes it
        {160, 400, -100, false, -700},  // below it, where the hidden content lies
        {160, 200, -5000, true, 0},     // back to the top, no further
    };
    for (const Step& s : steps) {
        EXPECT_EQ(w.stage.wheel(s.x, s.y, s.dy), s.taken) << s.y << " " << s.dy;
        EXPECT_FLOAT_EQ(view->scrollOffset(), s.offset) << s.y << " " << s.dy;
        EXPECT_FLOAT_EQ(view->content().y, s.offset);
    }
    EXPECT_EQ(pressed, 0);

    // A fling stops where the wheel puts it.
    w.drag(160, 300, 160, 100, 3);
    w.stage.wheel(160, 200, 10);
    const float after = view->scrollOffset();
    w.advance(1000);
    EXPECT_FLOAT_EQ(view->scrollOffset(), after);

    // Content that grew since the last touch scrolls as far as it now goes.
    auto more = w.display.newRect(&view->content(), 0, 1000, 320, 500);
    more->anchorX = more->anchorY = 0;
    w.stage.wheel(160, 200, 5000);
    EXPECT_FLOAT_EQ(view->scrollOffset(), -1200);
}

TEST_F(ScrollViewTest, TheWheelStopsAtAModalLayerAndALeavingScene) {
    // An alert's shade in the overlay, as the alerts draw it.
    auto shade = w.display.newRect(&w.stage.overlay(), 160, 240, 960, 1440, Color{0, 0, 0});
    shade->onTouch([](const TouchEvent&) { return true; });
    EXPECT_TRUE(w.stage.wheel(160, 200, 100));
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
    shade->removeSelf();
    // A group that takes no input (a scene sliding away) does not scroll.
    auto leaving = w.display.newGroup();
    leaving->insert(view);
    leaving->takesInput = false;
    EXPECT_FALSE(w.stage.wheel(160, 200, 100));
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
    leaving->takesInput = true;
    EXPECT_TRUE(w.stage.wheel(160, 200, 100));
    EXPECT_FLOAT_EQ(view->scrollOffset(), -100);
}

// ---------------------------------------------------------------- text field

class TextFieldTest : public ::testing::Test {
protected:
    // Makes a field that writes each event as "phase [text] +new characters", leaving the last
    // part out when nothing was added. The handler holds the log by reference, so the log must
    // still exist whenever the field reports something.
    std::shared_ptr<TextField> field(float y, std::vector<std::string>& log) {
        TextFieldOptions def;
        def.placeholder = "Name";
        def.onInput = [&log](const TextInputEvent& e) {
            log.push_back(e.phase + " [" + e.text + "]" +
                          (e.newCharacters.empty() ? "" : " +" + e.newCharacters));
        };
        auto f = w.widgets.newTextField(nullptr, def);
        f->x = 160, f->y = y;
        return f;
    }
    TouchWorld w;
};

TEST_F(TextFieldTest, PhasesBeganEditingSubmittedEnded) {
    std::vector<std::string> log;
    auto f = field(100, log);
    w.keyboard.textInput("ignored");  // nobody has the focus yet
    w.tap(160, 100);
    EXPECT_TRUE(f->hasFocus());
    EXPECT_TRUE(w.keyboard.hasFocus());
    w.keyboard.textInput("Jo");
    w.keyboard.textInput("s\né");  // one line: the break is dropped
    // Removes "é", which is two bytes long, as one character.
    w.keyboard.key(Key::Backspace);
    // Return reports submitted but keeps the focus; it is Escape that ends the editing, so both
    // events carry the same text.
    w.keyboard.key(Key::Return);
    w.keyboard.key(Key::Escape);
    EXPECT_EQ(log, (std::vector<std::string>{"began []", "editing [Jo] +Jo", "editing [José] +sé",
                                             "editing [Jos]", "submitted [Jos]", "ended [Jos]"}));
    EXPECT_FALSE(f->hasFocus());
    EXPECT_FALSE(w.keyboard.hasFocus());
    EXPECT_FALSE(w.keyboard.key(Key::Escape));  // nobody listens: the app may go back
}

TEST_F(TextFieldTest, TappingAnotherFieldEndsTheFirstBeforeTheSecondBegins) {
    std::vector<std::string> log, active;
    // Records each report of the keyboard being wanted or not.
    w.keyboard.onActive = [&](bool on) { active.push_back(on ? "on" : "off"); };
    auto a = field(100, log);
    auto b = field(200, log);
    // Replaces the handler that field() installed, so entries from both fields can be told apart
    // in the shared log.
    a->setOnInput([&](const TextInputEvent& e) { log.push_back("a " + e.phase); });
    b->setOnInput([&](const TextInputEvent& e) { log.push_back("b " + e.phase + " [" + e.text + "]"); });
    w.tap(160, 100);
    w.tap(160, 100);  // tapping the focused field again changes nothing
    w.tap(160, 200);
    w.keyboard.textInput("x");
    // Taking the focus away from outside must also end the field.
    w.keyboard.setFocus(nullptr);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a began", "a ended", "b began []", "b editing [x]", "b ended [x]"}));
    // Going straight from one field to the other reports "on" again with no "off" between, so the
    // keyboard does not close and reopen.
    EXPECT_EQ(active, (std::vector<std::string>{"on", "on", "off"}));
    EXPECT_TRUE(a->text().empty());
}

TEST_F(TextFieldTest, BackspaceRemovesOneWholeCharacter) {
    struct Case {
        const char* before;
        const char* after;
    };
    // Covers characters of one, two, three and four bytes, and an empty text, which must stay
    // empty.
    const Case cases[] = {{"", ""},     {"a", ""},   {"ab", "a"}, {"aü", "a"},
                          {"a日", "a"}, {"a😀", "a"}, {"😀", ""},   {"日本", "日"}};
    std::vector<std::string> log;
    auto f = field(100, log);
    w.tap(160, 100);
    // The field keeps the focus through all rows, so only its text is set again each time.
    for (const Case& c : cases) {
        f->setText(c.before);
        w.keyboard.key(Key::Backspace);
        EXPECT_EQ(f->text(), c.after) << c.before;
    }
}

TEST_F(TextFieldTest, DropsControlCharactersAndLineBreaks) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Only the control character itself goes: after the escape character is dropped, the printable
    // "[2J" stays. When adding rows, mind that a hex escape takes in any hex digits that follow
    // it.
    const Case cases[] = {
        {"Ann\r\nLee", "AnnLee"}, {"a\tb\x1b[2Jc", "ab[2Jc"}, {"x\x7fy", "xy"},
        {"\xc2\x85NEL", "NEL"},   {"l\u2028p\u2029", "lp"},   {"Jürgen 山田 😀", "Jürgen 山田 😀"},
    };
    std::vector<std::string> log;
    auto f = field(100, log);
    w.tap(160, 100);
    for (const Case& c : cases) {
        // Starts each row from an empty field, as typed text is added to what is there.
        f->setText("");
        w.keyboard.textInput(c.typed);
        EXPECT_EQ(f->text(), c.kept) << c.typed;
    }
    // The rows above have filled the log, and the next check needs to see an empty one.
    log.clear();
    w.keyboard.textInput("\n\r\t");  // nothing left: no change reported
    EXPECT_TRUE(log.empty());
}

TEST_F(TextFieldTest, TakesAtMostMaxCharsWholeCharacters) {
    // Counted in characters, not bytes: 100 of them, whatever their script.
    struct Case {
        const char* what;
        std::string unit;  // one character
    };
    const Case cases[] = {{"ASCII", "W"}, {"umlaut", "ü"}, {"kanji", "山"}, {"emoji", "😀"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        TextFieldOptions o;
        o.maxChars = 100;
        o.onInput = [&log](const TextInputEvent& e) {
            if (e.phase == "editing") log.push_back(e.newCharacters);
        };
        auto f = w.widgets.newTextField(nullptr, o);
        f->x = 160, f->y = 100;
        w.tap(160, 100);
        std::string many;
        for (int i = 0; i < 30; ++i) many += c.unit;
        for (int i = 0; i < 4; ++i) w.keyboard.textInput(many);  // pasted four times: 120
        EXPECT_EQ(f->text().size(), 100 * c.unit.size());
        EXPECT_EQ(utf8::sanitize(f->text()), f->text()) << "a sequence was cut";
        // The fourth paste brought ten; a fifth brings none and reports nothing.
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[3].size(), 10 * c.unit.size());
        w.keyboard.textInput(c.unit);
        EXPECT_EQ(log.size(), 4u);
        // Room again after a Backspace; setText keeps to the limit too.
        w.keyboard.key(Key::Backspace);
        w.keyboard.textInput(c.unit + c.unit);
        EXPECT_EQ(f->text().size(), 100 * c.unit.size());
        f->setText(many + many + many + many);
        EXPECT_EQ(f->text().size(), 100 * c.unit.size());
        f->removeSelf();
    }
}

TEST_F(TextFieldTest, ShowsOneLineEndingWithWhatWasTyped) {
    // The test engine draws a character 0.5 of the font size per byte wide:
    // 24 ASCII letters at 16 fill the 200-wide field (192 inside its margins).
    std::vector<std::string> log;
    auto f = field(100, log);
    const auto shown = [&] {
        for (const auto& n : f->children())
            if (n->kind() == NodeKind::Text) return static_cast<const Text&>(*n).text();
        return std::string("no text");
    };
    w.tap(160, 100);
    w.keyboard.textInput("Maximiliane");
    EXPECT_EQ(shown(), "Maximiliane");
    w.keyboard.textInput(" Alexandra Schneider");
    EXPECT_EQ(f->text(), "Maximiliane Alexandra Schneider");
    EXPECT_EQ(shown(), "iane Alexandra Schneider");  // the last 24
    // Two-byte letters: the last twelve, never half of one.
    f->setText("");
    w.keyboard.textInput("ÄÖÜäöüßÄÖÜäöüß");
    EXPECT_EQ(shown(), "ÜäöüßÄÖÜäöüß");
    w.keyboard.key(Key::Backspace);
    EXPECT_EQ(shown(), "ÖÜäöüßÄÖÜäöü");
    f->setText("");
    EXPECT_EQ(shown(), "Name");  // the placeholder again
}

TEST_F(TextFieldTest, FieldFreedWhileFocusedReleasesTheKeyboard) {
    std::vector<std::string> log;
    auto f = field(100, log);
    w.tap(160, 100);
    // The field leaves the stage and loses its last owner while it has the focus, so the keyboard
    // must let go of it without being told.
    f->removeSelf();
    f.reset();
    EXPECT_FALSE(w.keyboard.hasFocus());
    // Typing and keys after that must find no target; reaching the freed field would be a use
    // after free.
    w.keyboard.textInput("x");
    w.keyboard.key(Key::Return);
}

}  // namespace
}  // namespace oxyra
