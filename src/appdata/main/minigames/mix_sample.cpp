#include "appdata/main/minigames/mix_sample.hpp"

#include <cmath>

#include "appdata/common/events.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::minigames {

namespace {
using Scenes = etc::config::AppConfig::Scenes;

helper::Range rangeOf(const nlohmann::json& entry) {
    return {entry.value("min", 0.0), entry.value("max", 0.0), entry.value("offsetCalc", 0.0),
            entry.value("goodBounds", 0.0)};
}

/// Folded angles are summed in steps of 1/1024 degree, far below what a
/// sensor resolves, so that the sum of whole-degree turns is exact and a
/// limit reached exactly is judged the same every time.
double quantised(float degrees) { return std::round(static_cast<double>(degrees) * 1024.0) / 1024.0; }
}  // namespace

MixSampleGame::MixSampleGame(AppContext& context)
    : MiniGame(context, Scenes::minigameMixing, 2, context.app.titles.sampleMixing, 50,
               {.promptY = 110,
                .promptSize = context.app.fonts.sizes.gameDesc - 1,
                .panelTop = 55,
                .panelTopIpad = 50}) {}

const char* MixSampleGame::rubFeedbackName(const nlohmann::json& range, int strokes) {
    const helper::Range r = rangeOf(range);
    const double n = strokes;
    if (n >= r.min && n <= r.max) return "excellent";
    if (n >= r.max && n <= r.offsetCalc + r.goodBounds) return "goodFast";
    if (n >= r.offsetCalc - r.goodBounds && n <= r.min) return "goodSlow";
    if (n < r.offsetCalc - r.goodBounds) return "poorSlow";
    return "poorFast";
}

std::shared_ptr<Image> MixSampleGame::picture(const std::string& path, float w, float h, float dx, float dy) {
    auto image = rt().display.newImage(&view(), path, w, h);
    image->x = cx() + dx, image->y = cy() + dy;
    return image;
}

// ---- step 1: roll the sample ------------------------------------------------------------

void MixSampleGame::firstIntro() {
    hint_ = picture("images/minigames/common/swipe_hand.png", 106, 177, 0, 10);
    intro({.step = "rotate_step",
           .startEvent = events::okayRotate,
           .promptKey = "FINGERTIP_SWIPE",
           .hint = hint_,
           .begin = [this] { beginRolling(); }});
}

void MixSampleGame::gameEntered() {
    timeUp_ = listen(events::timeUp, [this] {
        // Only the inverting step runs a countdown; a stray time-up before it
        // must not judge a sample that is not being mixed yet.
        if (!finished_ && mixing_) endMixing();
    });
}

void MixSampleGame::beginRolling() {
    hint_.reset();
    setPrompt("");
    palm_ = picture("images/minigames/mix_sample/palm.png", 174, 304, -30, 20);
    roll_ = picture("images/minigames/mix_sample/sample_roll.png", 175, 48, 15, 35);
    dashedPalm_ = picture("images/minigames/mix_sample/palm_dashed.png", 174, 304, -10, 35);
    // y grows downwards: the lower limit is the larger y.
    rollStart_ = roll_->y;
    lowerLimit_ = rollStart_ + kRollTravel;
    upperLimit_ = rollStart_ - kRollTravel;
    rolling_ = true;
    roll_->onTouch([this](const TouchEvent& ev) { return rollTouched(ev); });
}

bool MixSampleGame::rollTouched(const TouchEvent& ev) {
    if (!rolling_) return false;
    switch (ev.phase) {
        case TouchPhase::Began:
            if (finger_ >= 0) return true;  // one finger rolls at a time
            finger_ = ev.id;
            rt().stage.setFocus(roll_, ev.id);
            fingerOffset_ = roll_->y - ev.y;
            // Five seconds from the first touch; touching again does not restart them.
            if (!timerStarted_) {
                timerStarted_ = true;
                after(kRollingMs, [this] { endRolling(); });
            }
            return true;
        case TouchPhase::Moved:
            if (ev.id != finger_) return false;
            moveRoll(ev.y + fingerOffset_);
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (ev.id != finger_) return false;
            rt().stage.setFocus(nullptr, finger_);
            finger_ = -1;
            return true;
    }
    return false;
}

void MixSampleGame::moveRoll(float y) {
    // A stroke is a limit reached after the other one (or the first limit of all):
    // pushing against the same end again counts nothing.
    if (y > lowerLimit_) {
        y = lowerLimit_;
        if (lastLimit_ != Limit::Lower) ++strokes_, lastLimit_ = Limit::Lower;
    } else if (y < upperLimit_) {
        y = upperLimit_;
        if (lastLimit_ != Limit::Upper) ++strokes_, lastLimit_ = Limit::Upper;
    }
    roll_->y = y;
    dashedPalm_->y = y;
}

void MixSampleGame::endRolling() {
    if (!rolling_) return;
    rolling_ = false;
    if (finger_ >= 0) rt().stage.setFocus(nullptr, finger_);
    finger_ = -1;
    roll_->onTouch(nullptr);
    const auto& mix = table()["mixSample"];
    const double band = helper::getMiniGameScore(rangeOf(mix["correctRubValues"]), strokes_);
    const std::string text = mix["rubFeedback"].value(rubFeedbackName(mix["correctRubValues"], strokes_), "");
    stepResult(band, text, false, [this] { mixIntro(); });
}

// ---- step 2: invert the sample ----------------------------------------------------------

void MixSampleGame::mixIntro() {
    for (auto* p : {&palm_, &roll_, &dashedPalm_}) {
        (*p)->removeSelf();
        p->reset();
    }
    // The sample stands high on the 480-unit screens (iPad and the short
    // iPhone alike): the prompt moves up on both so the syringe's cap stays clear of it.
    if (!helper::isTall(ctx)) prompt()->y = 90;
    hint_ = picture("images/minigames/common/invert_iphone.png", 215, 212, 0, 5);
    intro({.step = "mix_step",
           .startEvent = events::okayMix,
           .promptKey = "INVERT_180_REPEAT",
           .hint = hint_,
           .hintTurns = true,
           .keysKey = "KEYS_TURN_OVER",
           .begin = [this] { beginMixing(); }});
}

void MixSampleGame::beginMixing() {
    hint_.reset();
    const std::string folder = "images/minigames/mix_sample/";
    sample1_ = picture(folder + "sample1.png", 140, 320, 0, 15);
    sample3_ = picture(folder + "sample3.png", 140, 320, 0, 15);
    sample2_ = picture(folder + "sample2.png", 140, 320, 0, 15);
    sample3_->isVisible = sample2_->isVisible = false;
    markings_ = picture(folder + "syringe_markings.png", 140, 320, 0, 15);
    // The visible sample stays upright; this copy turns, and its turning is what is summed.
    turner_ = picture(folder + "sample1.png", 140, 320, 0, 15);
    turner_->isVisible = false;
    setRotationTarget(turner_);
    view().toFront(prompt().get());  // a long translation is never hidden under the syringe
    rotation_ = 0;                   // what the hint turned through before Start does not count
    mixing_ = true;
    startCountdown(kInvertingSeconds);
}

void MixSampleGame::onTick(const FrameEvent&) {
    if (!rotationTarget() || !inRotationWindow(tilt_)) return;
    const double folded = quantised(foldedAngle(tilt_));
    rotation_ += std::abs(folded - previousFolded_);
    previousFolded_ = folded;
}

void MixSampleGame::endMixing() {
    timeUp_.cancel();
    if (countdown_) countdown_->isVisible = false;
    const auto& mix = table()["mixSample"];
    const helper::Range limits = rangeOf(mix["correctTiltValues"]);
    if (rotation_ < limits.min) {
        ruined_ = true, result_ = Result::Slow;
        sample3_->isVisible = true;
        sample1_->isVisible = false;
        setPrompt(helper::L(ctx, "RUINED_TOO_SLOW"));
    } else if (rotation_ > limits.max) {
        ruined_ = true, result_ = Result::Fast;
        sample2_->isVisible = true;
        sample1_->isVisible = false;
        setPrompt(helper::L(ctx, "RUINED_TOO_FAST"));
    }
    const char* name = result_ == Result::Slow ? "slow" : result_ == Result::Fast ? "fast" : "excellent";
    stepResult(ruined_ ? 0 : 1, mix["tiltFeedback"].value(name, ""), true);
}

}  // namespace oxyra::appdata::minigames
