// Alerts: modal over everything, the callback gets the button's position,
// alerts asked for while one is open wait their turn, and the keyboard's
// Return and Escape answer one before a text field under it hears them.
#include "platform/native/alert.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "platform/widgets/button.hpp"
#include "platform/widgets/text_field.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

using ptest::TouchWorld;

// Fixture with a scene of one full-screen button and two stage-wide listeners, all writing to the
// same log as the alerts' callbacks. One comparison of the log thus shows which handler ran, in
// what order, and that no other handler did.
class AlertTest : public ::testing::Test {
protected:
    AlertTest() : alerts(w.display, w.stage.overlay()) {
        ButtonOptions def;
        def.defaultFile = "b.png";
        // Centred on (160, 240), this size spans x 0 to 320 and y 0 to 480, so every touch the
        // tests make would land on the button if no alert were in the way.
        def.width = 320, def.height = 480;  // the whole screen under the alert
        def.onRelease = [this](const TouchEvent&) { log.push_back("scene button"); };
        sceneButton = std::make_shared<Button>(w.display, def);
        w.stage.root().insert(sceneButton);
        sceneButton->x = 160, sceneButton->y = 240;
        // push_back returns void, so the comma expression logs first and then gives true as the
        // listener's result.
        w.stage.addTouchListener([this](const TouchEvent&) { return log.push_back("screen"), true; })
            .detach();
        w.stage.addTapListener([this](const TapEvent&) { return log.push_back("screen tap"), true; })
            .detach();
    }
    /// Taps the alert button with this label, as a finger would.
    void tapLabel(const std::string& label) {
        const Node* n = ptest::findText(w.stage.overlay(), label);
        // A fatal assertion leaves only this helper, not the test that called it; it is here to
        // keep the null node from being dereferenced below.
        ASSERT_NE(n, nullptr) << label;
        const Point p = ptest::centreOf(*n);
        w.tap(p.x, p.y);
    }
    // The callback runs long after this call returns, so it holds its own copy of the title. The
    // title in each log entry tells apart alerts that were queued together.
    AlertOptions alertOf(const std::string& title, std::vector<std::string> buttons) {
        return {title, "message of " + title, std::move(buttons),
                [this, title](int i) { log.push_back(title + " closed by " + std::to_string(i)); }};
    }

    // Members are built in this order and destroyed in reverse: the alerts take the world's
    // display and overlay in their constructor, so the world has to come first and go last.
    TouchWorld w;
    Alerts alerts;
    std::shared_ptr<Button> sceneButton;
    std::vector<std::string> log;
};

TEST_F(AlertTest, NothingBelowHearsTouchesWhileItIsOpen) {
    alerts.show(alertOf("Quit?", {"Cancel", "OK"}));
    ASSERT_TRUE(alerts.isOpen());
    w.tap(160, 240);
    w.tap(5, 5);
    w.drag(10, 400, 300, 20, 5);
    EXPECT_TRUE(log.empty());
    tapLabel("OK");
    // Positions count from 1, so "OK", the second label, reports 2.
    EXPECT_EQ(log, (std::vector<std::string>{"Quit? closed by 2"}));
    EXPECT_FALSE(alerts.isOpen());
    EXPECT_EQ(w.stage.overlay().numChildren(), 0u);
    log.clear();
    w.tap(160, 240);  // closed: the scene hears touches and taps again
    // There is no "screen" entry because the button takes the touch before the stage's touch
    // listener; the tap is delivered separately, after the release.
    EXPECT_EQ(log, (std::vector<std::string>{"scene button", "screen tap"}));
}

TEST_F(AlertTest, CallbackGetsThePositionOfTheButton) {
    for (int pick = 1; pick <= 3; ++pick) {
        log.clear();
        const std::vector<std::string> labels{"First", "Second", "Third"};
        alerts.show(alertOf("T", labels));
        // pick is the position the callback should report, counted from 1, while the vector is
        // indexed from 0.
        tapLabel(labels[static_cast<std::size_t>(pick - 1)]);
        EXPECT_EQ(log, (std::vector<std::string>{"T closed by " + std::to_string(pick)}));
    }
    log.clear();
    // An empty button list still gives an alert that can be closed: it gets a single "OK", which
    // reports position 1.
    alerts.show({"No buttons", "", {}, [this](int i) { log.push_back("closed by " + std::to_string(i)); }});
    ASSERT_EQ(alerts.current()->buttons, std::vector<std::string>{"OK"});
    tapLabel("OK");
    EXPECT_EQ(log, (std::vector<std::string>{"closed by 1"}));
    EXPECT_FALSE(alerts.press("OK"));  // none open
    EXPECT_FALSE(alerts.pressIndex(1));
}

TEST_F(AlertTest, AlertsWaitTheirTurn) {
    alerts.show(alertOf("A", {"OK"}));
    alerts.show(alertOf("B", {"Yes", "No"}));
    ASSERT_EQ(alerts.current()->title, "A");
    EXPECT_EQ(ptest::findText(w.stage.overlay(), "Yes"), nullptr);  // B is not built yet
    tapLabel("OK");
    ASSERT_TRUE(alerts.isOpen());
    EXPECT_EQ(alerts.current()->title, "B");
    EXPECT_EQ(ptest::findText(w.stage.overlay(), "message of A"), nullptr);
    // An unknown label, or position 3 of two buttons, returns false and leaves B open with its
    // callback not run; the press of "No" below still finds it.
    EXPECT_FALSE(alerts.press("Maybe"));
    EXPECT_FALSE(alerts.pressIndex(3));
    EXPECT_TRUE(alerts.press("No"));
    EXPECT_EQ(log, (std::vector<std::string>{"A closed by 1", "B closed by 2"}));
    EXPECT_FALSE(alerts.isOpen());
}

TEST_F(AlertTest, CallbackMayOpenTheNextAlert) {
    alerts.show({"First", "", {"Next"}, [this](int) {
                     log.push_back("first closed");
                     // This show runs while the first alert is closing and "Queued" is already
                     // waiting, so "Second" goes to the back of the line rather than straight onto
                     // the screen.
                     alerts.show(alertOf("Second", {"Done"}));
                 }});
    alerts.show(alertOf("Queued", {"OK"}));
    tapLabel("Next");
    ASSERT_TRUE(alerts.isOpen());
    EXPECT_EQ(alerts.current()->title, "Queued");  // asked for earlier: shown first
    tapLabel("OK");
    EXPECT_EQ(alerts.current()->title, "Second");
    tapLabel("Done");
    EXPECT_EQ(log, (std::vector<std::string>{"first closed", "Queued closed by 1", "Second closed by 1"}));
    EXPECT_EQ(w.stage.overlay().numChildren(), 0u);
}

TEST_F(AlertTest, AnAlertOpeningDuringAPressTakesTheFingerAway) {
    w.began(160, 240);  // the scene button is pressed...
    EXPECT_TRUE(sceneButton->isArmed());
    alerts.show(alertOf("Time is up", {"OK"}));  // ...when, say, a timer opens an alert
    // Opening the alert disarms the button at once, without waiting for the finger to lift. The
    // release that follows therefore logs neither a button press nor a tap, and it doesn't close
    // the new alert either.
    EXPECT_FALSE(sceneButton->isArmed());
    w.ended(160, 240);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(alerts.isOpen());
}

TEST_F(AlertTest, ButtonThatOpensAnAlertFiresOnceAndTheAlertStaysOpen) {
    // Replaces the fixture's release handler, so the alert opens in the middle of a tap.
    sceneButton->setOnRelease([this](const TouchEvent&) {
        log.push_back("scene button");
        alerts.show(alertOf("Sure?", {"Cancel", "OK"}));
    });
    w.tap(160, 240);
    // No "screen tap" this time: the alert is already open when the tap that follows the release
    // would be delivered, so the scene doesn't hear it.
    EXPECT_EQ(log, (std::vector<std::string>{"scene button"}));
    EXPECT_TRUE(alerts.isOpen());
    tapLabel("Cancel");
    EXPECT_EQ(log, (std::vector<std::string>{"scene button", "Sure? closed by 1"}));
}

TEST_F(AlertTest, ReturnPressesTheFirstButtonEscapeTheLast) {
    struct Case {
        std::vector<std::string> buttons;
        Key key;
        int pressed;
    };
    const Case cases[] = {
        {{"Cancel", "OK"}, Key::Return, 1},
        {{"Cancel", "OK"}, Key::Escape, 2},
        {{"Okay"}, Key::Return, 1},
        {{"Okay"}, Key::Escape, 1},  // Escape closes it
        {{"One", "Two", "Three"}, Key::Return, 1},
        {{"One", "Two", "Three"}, Key::Escape, 3},
    };
    // Each case has to close its alert before the next begins, or the next one would wait in the
    // queue and the key would answer the old one.
    for (const Case& c : cases) {
        log.clear();
        alerts.show(alertOf("T", c.buttons));
        EXPECT_TRUE(alerts.key(c.key));
        EXPECT_EQ(log, (std::vector<std::string>{"T closed by " + std::to_string(c.pressed)}));
        EXPECT_FALSE(alerts.isOpen());
    }
    // Nothing open: the key is not the alerts'.
    EXPECT_FALSE(alerts.key(Key::Return));
    EXPECT_FALSE(alerts.key(Key::Escape));
}

// Through the runtime's keyboard, as the window, the browser and scripts send keys.
TEST(AlertKeys, AnOpenAlertTakesReturnAndEscapeBeforeTheFocusedField) {
    // Declared before the runtime whose options are made from it, so the folder is still there
    // while the runtime is destroyed.
    ptest::ScratchDir dir;
    Runtime rt(ptest::headlessOptions(dir));
    std::vector<std::string> log;
    auto field = rt.widgets.newTextField(&rt.stage.root(), {.onInput = [&](const TextInputEvent& e) {
        log.push_back(e.phase + " " + e.text);
    }});
    rt.keyboard.setFocus(field);
    rt.keyboard.textInput("Ann");
    // Drops whatever focusing and typing logged, leaving only what happens once the alerts are
    // open.
    log.clear();
    const auto closedBy = [&](int i) { log.push_back("closed by " + std::to_string(i)); };
    rt.alerts.show({"First", "", {"Okay"}, closedBy});
    rt.alerts.show({"Second", "", {"Cancel", "Retry"}, closedBy});

    // Closing the first alert brings up the second within the same key press, which must not
    // answer that one as well.
    EXPECT_TRUE(rt.keyboard.key(Key::Return));  // the first alert only
    ASSERT_TRUE(rt.alerts.isOpen());
    EXPECT_EQ(rt.alerts.current()->title, "Second");
    rt.keyboard.key(Key::Backspace);  // editing keys still reach the field
    EXPECT_TRUE(rt.keyboard.key(Key::Escape));
    EXPECT_FALSE(rt.alerts.isOpen());
    // The order shows the routing: Return closes the first alert, Backspace turns "Ann" into "An"
    // in the field while the second is open, and Escape picks the last of its two buttons.
    EXPECT_EQ(log, (std::vector<std::string>{"closed by 1", "editing An", "closed by 2"}));
    EXPECT_TRUE(field->hasFocus()) << "Escape closed the alert, not the keyboard";

    // No alert: the field hears them again.
    log.clear();
    rt.keyboard.key(Key::Return);
    rt.keyboard.key(Key::Escape);
    EXPECT_EQ(log, (std::vector<std::string>{"submitted An", "ended An"}));
    // The field's editing has ended and no alert is open, so the key goes unclaimed and the call
    // returns false.
    EXPECT_FALSE(rt.keyboard.key(Key::Escape));  // nobody takes it
}

}  // namespace
}  // namespace oxyra
