#pragma once
// The frame the three mini-games share: intro, Start button, timed steps,
// feedback panel, and the way to the results scene.
//
//   phase          | entered when                  | left when
//   ---------------+-------------------------------+-----------------------------------
//   intro          | created, or the next-step     | Start released: the step's start
//                  | timer fired (1500 ms)         | event, heard once, begins the step
//   playing        | the step's start event        | the step has its measured value
//   result         | stepResult(): band added,     | not last: the next intro 1500 ms
//                  | panel after 750 ms            | later; last: finished, Okay leads on
//   finished       | the last step's result        | Okay: the results scene
//
// A game listens for the accelerometer, the frame tick and "dismissFeedback"
// between its entry and its exit; the tilt angle of the latest update turns
// the rotation target while it lies inside the game's rotation window.
//
// Without a motion sensor (a desktop, a desktop browser, headless) the intro
// of a step played by moving the device adds a line under the prompt that
// tells the keys; it goes as soon as a sensor reports (a phone's browser
// reports only after the first touch).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "appdata/common/app_scene.hpp"
#include "appdata/main/questions/modules/countdown.hpp"

namespace oxyra::appdata::minigames {

/// Where a game puts its shared elements.
struct FrameLayout {
    float promptY = 90, promptSize = 14;
    float panelTop = 40, panelTopIpad = 35;
};

/// The tilt angle of the games from gravity components in g (x towards the
/// right edge, y towards the top): 0 upright, in [0, 360).
float tiltAngle(float gx, float gy);
/// The deviation from upright, 0 to 180.
float foldedAngle(float angle);

class MiniGame : public AppScene {
public:
    MiniGame(AppContext& context, std::string id, int number, std::string titleKey, double updatesPerSecond,
             FrameLayout layout);

    void create(const Params& params) final;
    void destroyed() override;

    // What a test (or a user) can observe.
    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] const std::string& step() const { return step_; }
    [[nodiscard]] float tilt() const { return tilt_; }
    [[nodiscard]] const std::shared_ptr<Text>& prompt() const { return prompt_; }
    /// The line under an intro's prompt that tells the keys (hidden when there is none to show).
    [[nodiscard]] const std::shared_ptr<Text>& keysLine() const { return keysLine_; }
    [[nodiscard]] const GroupPtr& panel() const { return panel_; }
    [[nodiscard]] const std::shared_ptr<Button>& startButton() const { return start_; }
    [[nodiscard]] const std::shared_ptr<Button>& okayButton() const { return okay_; }
    [[nodiscard]] const std::shared_ptr<countdown::Countdown>& timer() const { return countdown_; }

protected:
    [[nodiscard]] BarState bar() const override { return {.title = titleKey_}; }
    void onEntered(const Params&) override;
    void onExiting() override;

    // ---- what each game provides
    /// Builds step 1's intro (the scene's other elements exist already).
    virtual void firstIntro() = 0;
    /// Extra listeners of the game, added on entry.
    virtual void gameEntered() {}
    /// Games 1 and 3: 0 < angle < 60 or 300 < angle < 360.
    [[nodiscard]] virtual bool inRotationWindow(float angle) const;
    /// Called every frame, after the rotation target has been turned.
    virtual void onTick(const FrameEvent&) {}
    /// Called on every accelerometer update, after the tilt angle is taken.
    virtual void onMotion(const AccelerometerEvent&) {}

    // ---- what the frame offers the games
    struct Intro {
        std::string step;             ///< the step's name, e.g. "plunger_step"
        EventKey<> startEvent;        ///< what Start dispatches, e.g. events::okayPlunger
        std::string promptKey;        ///< translation key of the prompt
        NodePtr hint;                 ///< the hint picture, removed when the step begins
        bool hintTurns = false;       ///< the hint becomes the rotation target
        std::string keysKey = {};     ///< translation key of the keys line; empty: none
        std::function<void()> begin;  ///< builds the step's playing objects
    };
    void intro(Intro in);
    /// The step's result: adds the band, then shows the feedback; the last
    /// step sets the finished flag, any other starts the next-step timer.
    void stepResult(double band, const std::string& text, bool last, std::function<void()> nextIntro = {});
    /// The text of a feedback table ("poor", "good", "excellent") for a band.
    static std::string feedbackFor(const nlohmann::json& table, double band);
    void addMiniGameScore(double band, bool reset = false);
    /// The scoring table, loaded afresh for this scene.
    [[nodiscard]] const nlohmann::json& table() const { return *table_; }
    /// A countdown at the bottom of the screen, started at once.
    void startCountdown(double seconds);
    void setPrompt(const std::string& text) { prompt_->setText(text); }
    void setRotationTarget(NodePtr node) { rotationTarget_ = std::move(node); }
    [[nodiscard]] const NodePtr& rotationTarget() const { return rotationTarget_; }
    /// Centre of the content area.
    [[nodiscard]] float cx() const { return ctx.globals.halfW; }
    [[nodiscard]] float cy() const { return ctx.globals.halfH; }

    int number_;
    bool practice_ = false;
    std::string practiceScene_;
    bool finished_ = false;
    std::string step_;
    float tilt_ = 0;
    std::shared_ptr<countdown::Countdown> countdown_;

private:
    void buildStart();
    void buildKeysLine();
    void showKeysLine(const std::string& key);
    void updateKeysLine();
    void buildPanel();
    void showPanel(double band, const std::string& text);
    void dismissed();

    std::string titleKey_;
    double updatesPerSecond_;
    FrameLayout layout_;
    std::shared_ptr<const nlohmann::json> table_;
    std::shared_ptr<Text> prompt_, keysLine_, panelTitle_, panelBody_;
    std::shared_ptr<Button> start_, okay_;
    GroupPtr panel_;
    NodePtr rotationTarget_;
    ScopedHandle startListener_;
    std::optional<EventKey<>> currentStart_;
    Handle panelTimer_, nextStepTimer_;
};

}  // namespace oxyra::appdata::minigames
