/*
 * Runs the steps common to the mini-games: an intro with a Start button, the game's own play, then
 * a feedback panel. intro() arms Start, whose event clears the intro and calls the step's begin
 * function. stepResult() adds the score, brings in the panel and, unless the step was the last,
 * schedules the next intro. Okay sends the panel away or, once finished_ is set, opens the
 * results. Meanwhile the accelerometer handler keeps tilt_ current and the frame handler applies
 * it to the turning hint.
 */
#include "appdata/main/minigames/frame.hpp"

#include <cmath>
#include <numbers>

#include "appdata/common/events.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/keys.hpp"
#include "etc/config/minigames_table.hpp"

namespace oxyra::appdata::minigames {

namespace {
using Scenes = etc::config::AppConfig::Scenes;
/// The panel waits for the flip and a quarter second; the next intro waits
/// for the flip, the panel's slide and half a second more.
constexpr double kPanelDelay = 750, kNextStepDelay = 1500;
/// The keys line stands this far under the prompt's last line, a size smaller.
constexpr float kKeysGap = 6, kKeysSmaller = 2;
}  // namespace

// Turns the gravity direction into degrees from 0 up to, but not including, 360. Gravity (0, -1)
// gives 0, (-1, 0) gives 90 and (1, 0) gives 270.
float tiltAngle(float gx, float gy) {
    float a = std::atan2(gx, gy) * 180.0f / std::numbers::pi_v<float> - 180.0f;
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float, which is brought back to
    // 0.
    return a >= 360.0f ? a - 360.0f : a;
}

// Gives the distance from 0 whichever way the device leans, for angles from 0 to 360: 350 becomes
// 10, and 90 stays 90.
float foldedAngle(float angle) { return angle <= 180.0f ? angle : 360.0f - angle; }

MiniGame::MiniGame(AppContext& context, std::string id, int number, std::string titleKey,
                   double updatesPerSecond, FrameLayout layout)
    : AppScene(context, std::move(id)),
      number_(number),
      titleKey_(std::move(titleKey)),
      updatesPerSecond_(updatesPerSecond),
      layout_(layout) {}

// ---- creation, entry, exit -----------------------------------------------------------

void MiniGame::create(const Params& params) {
    // Parameters without practiceMode leave both practice members untouched.
    if (params.is_object() && params.contains("practiceMode")) {
        practice_ = param<bool>(params, "practiceMode", false);
        practiceScene_ = param<std::string>(params, "practiceScene", "");
    }
    // The table translates its texts as it loads: load it afresh in today's language.
    helper::unsetPackage(ctx, etc::config::minigames::kModuleName);
    table_ = ctx.modules.load(etc::config::minigames::kModuleName);
    // The debug switch leaves the rate alone, for a developer's own setting.
    if (!ctx.globals.DEBUGGING) lifetime().setAccelerometerRate(updatesPerSecond_);

    // The round must be set before the score is reset, because addMiniGameScore reads it to choose
    // the score's key.
    ctx.gamestate.set(keys::currRound, number_);
    addMiniGameScore(0, true);
    ctx.globals.navigationBar->update({.backBtnVisible = false});
    helper::addBg(ctx, view(), 255);
    buildStart();
    const auto& fonts = ctx.app.fonts;
    prompt_ = rt().display.newText(
        &view(), {"", fonts.imagoBoo, layout_.promptSize, ctx.globals.W - 20, TextAlign::Center},
        ctx.app.colours.black.color());
    prompt_->x = cx(), prompt_->y = layout_.promptY;
    buildKeysLine();
    // Runs after the button, prompt and keys line exist, since intro() uses all three, and before
    // the panel is built, which is why intro() tests panel_.
    firstIntro();
    buildPanel();
}

void MiniGame::buildStart() {
    // One button serves every step: it dispatches the event the current intro stored, and does
    // nothing when none is stored.
    start_ = helper::newSmallButton(ctx, view(), "Start", [this] {
        if (currentStart_) rt().events.dispatch(*currentStart_);
    });
    start_->x = cx(), start_->y = ctx.globals.H - 100 + 30;
    start_->isVisible = false;
}

void MiniGame::buildKeysLine() {
    const auto& fonts = ctx.app.fonts;
    keysLine_ = rt().display.newText(
        &view(), {"", fonts.imagoBoo, layout_.promptSize - kKeysSmaller, ctx.globals.W - 20, TextAlign::Center},
        ctx.app.colours.black.color());
    keysLine_->anchorY = 0;  // it hangs under the prompt, however many lines that has
    keysLine_->x = cx();
    keysLine_->isVisible = false;
}

void MiniGame::showKeysLine(const std::string& key) {
    keysLine_->setText(key.empty() ? std::string() : helper::L(ctx, key));
    // The position depends on the prompt's height, so the prompt's text must be set first. A
    // prompt centred at 100 and 40 high puts this line at 126.
    keysLine_->y = prompt_->y + prompt_->height() / 2 + kKeysGap;
    updateKeysLine();
}

void MiniGame::updateKeysLine() {
    // The line shows only while it has text and the sensor does not report.
    keysLine_->isVisible = !keysLine_->text().empty() && !rt().accelerometer.sensorReports();
}

void MiniGame::buildPanel() {
    Display& d = rt().display;
    const auto& fonts = ctx.app.fonts;
    const float W = ctx.globals.W, H = ctx.globals.H;
    panel_ = d.newGroup(&view());
    const float top = helper::isIpad(ctx) ? layout_.panelTopIpad : layout_.panelTop;
    auto back = d.newRect(panel_.get(), 0, top, W, H, ctx.app.colours.white.color());
    back->anchorX = back->anchorY = 0;
    panelTitle_ = d.newText(panel_.get(), {"", fonts.imagoMed, fonts.sizes.title, W - 20, TextAlign::Center},
                            ctx.app.colours.black.color());
    panelTitle_->x = W / 2, panelTitle_->y = 100;
    panelBody_ =
        d.newText(panel_.get(), {"", fonts.imagoMed, fonts.sizes.feedback, W - 20, TextAlign::Center},
                  ctx.app.colours.black.color());
    panelBody_->anchorY = 0;
    panelBody_->x = W / 2, panelBody_->y = 100 + fonts.sizes.title;
    okay_ = helper::newSmallButton(ctx, *panel_, "Okay", [this] {
        // Disabled before the event goes out, so that a second press cannot dismiss the panel
        // twice. showPanel enables it again.
        okay_->setEnabled(false);
        rt().events.dispatch(events::dismissFeedback);
    });
    okay_->x = W / 2, okay_->y = H - 100 + 30;
    okay_->setEnabled(false);
    panel_->isVisible = false;
}

void MiniGame::onEntered(const Params&) {
    lifetime().onAccelerometer([this](const AccelerometerEvent& ev) {
        tilt_ = tiltAngle(ev.gravity.x, ev.gravity.y);
        onMotion(ev);
    });
    onFrame([this](const FrameEvent& ev) {
        // Outside the window the hint keeps its last rotation.
        if (rotationTarget_ && inRotationWindow(tilt_)) rotationTarget_->rotation = tilt_;
        if (keysLine_->isVisible) updateKeysLine();  // a browser's sensor may wake up late
        onTick(ev);
    });
    listen(events::dismissFeedback, [this] { dismissed(); });
    gameEntered();
}

void MiniGame::onExiting() {
    ctx.globals.navigationBar->fadeTitle();
    if (countdown_) countdown_->destroy();
    countdown_.reset();
}

void MiniGame::destroyed() {
    // The timers' callbacks use the panel and the intro objects, so they are cancelled before
    // anything is removed.
    panelTimer_.cancel();
    nextStepTimer_.cancel();
    if (start_) start_->removeSelf();
    if (okay_) okay_->removeSelf();
    if (rotationTarget_) rotationTarget_->removeSelf();
    rotationTarget_.reset();
}

// Accepts a lean of less than 60 degrees to either side: 59 and 301 pass, 60 and 300 do not.
bool MiniGame::inRotationWindow(float a) const { return (a > 0 && a < 60) || (a > 300 && a < 360); }

// ---- steps -----------------------------------------------------------------------------

void MiniGame::intro(Intro in) {
    step_ = in.step;
    setPrompt(helper::L(ctx, in.promptKey));
    showKeysLine(in.keysKey);
    // From here on the frame handler turns this hint with the device, until Start is pressed.
    if (in.hint && in.hintTurns) rotationTarget_ = in.hint;
    start_->isVisible = true;
    view().toFront(start_.get());
    if (panel_) view().toFront(panel_.get());  // a panel still up stays in front
    currentStart_ = in.startEvent;
    // Heard once: a second press of Start finds nobody listening.
    startListener_ = listen(in.startEvent, [this, hint = in.hint, begin = std::move(in.begin)] {
        startListener_.cancel();
        currentStart_.reset();
        start_->isVisible = false;
        showKeysLine("");
        if (hint) {
            // Cleared only if it is still this step's hint, so that another target is not lost.
            if (rotationTarget_ == hint) rotationTarget_.reset();
            hint->removeSelf();
        }
        // Comes last, so that the play starts with the intro already cleared away.
        begin();
    });
}

std::string MiniGame::feedbackFor(const nlohmann::json& table, double band) {
    // The bands are compared exactly: 0 is poor, 0.5 is good and any other value counts as
    // excellent. A table without a text for the name yields an empty string.
    const char* name = band == 0 ? "poor" : band == 0.5 ? "good" : "excellent";
    return table.is_object() && table.contains(name) && table[name].is_string()
               ? table[name].get<std::string>()
               : std::string();
}

void MiniGame::stepResult(double band, const std::string& text, bool last, std::function<void()> nextIntro) {
    addMiniGameScore(band);
    // Set before the panel appears, because dismissed() reads it to choose between sliding the
    // panel away and opening the results.
    if (last) finished_ = true;
    showPanel(band, text);
    // The delay runs from the result, not from the press of Okay, so the next intro may be set up
    // behind a panel that is still showing.
    if (!last && nextIntro) nextStepTimer_ = after(kNextStepDelay, std::move(nextIntro));
}

void MiniGame::addMiniGameScore(double band, bool reset) {
    // The score belongs to the stored round, with this game's own number as the fallback. A stored
    // value that is no number counts as 0. With 1 stored, a band of 0.5 makes 1.5, while a reset
    // stores the band alone.
    const nlohmann::json round = ctx.gamestate.get(keys::currRound, number_);
    const int n = round.is_number_integer() ? round.get<int>() : number_;
    const nlohmann::json stored = ctx.gamestate.get(keys::minigame(n), 0);
    const double before = stored.is_number() ? stored.get<double>() : 0;
    ctx.gamestate.set(keys::minigame(n), reset ? band : before + band);
}

void MiniGame::showPanel(double band, const std::string& text) {
    panelTitle_->setText(helper::L(ctx, band == 0 ? "Poor" : band == 0.5 ? "Good" : "Excellent"));
    panelBody_->setText(text);
    panelTimer_ = after(kPanelDelay, [this] {
        // Okay becomes usable only once the panel is shown, not during the delay before it.
        okay_->setEnabled(true);
        panel_->isVisible = true;
        view().toFront(panel_.get());
        // The panel starts off screen to the right and slides to 0: with a width of 320 it starts
        // at 480.
        panel_->x = 1.5f * ctx.globals.W;
        tween(panel_, {.x = 0.0f},
              {.time = ctx.app.transitions.duration.feedback, .easing = Easing::OutQuad});
    });
}

void MiniGame::dismissed() {
    if (!finished_) {
        // Between steps the panel only leaves to the left; the timer set in stepResult brings the
        // next intro.
        tween(panel_, {.x = -1.5f * ctx.globals.W},
              {.time = ctx.app.transitions.duration.feedback, .easing = Easing::OutQuad});
        return;
    }
    if (!rt().scenes.gotoScene(Scenes::results, {ctx.app.transitions.scenes.default_,
                                                 ctx.app.transitions.duration.sceneDefault,
                                                 {{"practiceMode", practice_}}}))
        ctx.log("Mini-game: cannot open " + std::string(Scenes::results));
}

void MiniGame::startCountdown(double seconds) {
    // Kept in countdown_ so that onExiting can destroy it when the scene is left mid-game.
    countdown_ = countdown::create(ctx, lifetime(), view(), cx(), ctx.globals.H - 22, seconds);
}

}  // namespace oxyra::appdata::minigames
