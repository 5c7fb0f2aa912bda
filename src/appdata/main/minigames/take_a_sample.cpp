/*
 * Plays three scored steps in a row: dragging a plunger, holding the device at an angle while the
 * tilt is sampled, and tapping bubbles away against a countdown. Each step has an intro that hands
 * its begin method to the frame, a begin method that builds the objects, and a method that judges
 * the outcome and passes the next intro to stepResult(); the last one marks the game as finished
 * instead. The member pointers tell which objects exist, so onTick() tests them before it touches
 * the needle or the readout. Objects left by a step are cleared by the following one.
 */
#include "appdata/main/minigames/take_a_sample.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "appdata/common/events.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::minigames {

namespace {
using Scenes = etc::config::AppConfig::Scenes;
constexpr const char* kFolder = "images/minigames/take_a_sample/";
constexpr const char* kCommon = "images/minigames/common/";
/// A bubble rises this far, then stays.
constexpr float kBubbleRise = 95;

/// A measured value for the debug log: "37", "59.2".
std::string shown(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

helper::Range rangeOf(const nlohmann::json& entry) {
    return {entry.value("min", 0.0), entry.value("max", 0.0), entry.value("offsetCalc", 0.0),
            entry.value("goodBounds", 0.0)};
}
}  // namespace

TakeASample::TakeASample(AppContext& context)
    : MiniGame(context, Scenes::minigameSample, 1, context.app.titles.sampleTaking, 25,
               FrameLayout{.promptY = 90,
                           .promptSize = context.app.fonts.sizes.gameDesc,
                           .panelTop = 40,
                           .panelTopIpad = 35}) {}

// Rounds up, but forgives a thousandth of a degree, so that float noise does not add a whole one:
// 45.0004 gives 45, 45.2 gives 46.
int TakeASample::wholeDegreesUp(double degrees) { return static_cast<int>(std::ceil(degrees - 1e-3)); }

std::string TakeASample::degreesText(double degrees) const {
    return std::to_string(wholeDegreesUp(degrees)) + " " + helper::L(ctx, "degrees");
}

void TakeASample::onTick(const FrameEvent&) {
    // The needle turns with the syringe, for as long as the syringe follows the tilt.
    if (syringeGroup_ && needle_ && rotationTarget() == syringeGroup_)
        needle_->rotation = syringeGroup_->rotation;
    // The tilt is folded, so 315 reads as 45 degrees. Outside the window the text keeps its last
    // value, just as the syringe keeps its last turn.
    if (readout_ && readout_->isVisible && inRotationWindow(tilt_))
        readout_->setText(degreesText(foldedAngle(tilt_)));
}

// ---- step 1: set the plunger --------------------------------------------------------

void TakeASample::plungerIntro() {
    auto hint = rt().display.newImage(&view(), std::string(kFolder) + "drag_plunger.png", 245, 245);
    hint->x = cx(), hint->y = cy() + 10;
    intro({.step = "plunger_step",
           .startEvent = events::okayPlunger,
           .promptKey = "PULL_BACK_PLUNGER",
           .hint = hint,
           .begin = [this] { plungerBegin(); }});
}

void TakeASample::plungerBegin() {
    setPrompt("");
    Display& d = rt().display;
    plungerGroup_ = d.newGroup(&view());
    // Behind the syringe, its top 10 above the syringe's top.
    plunger_ = d.newImage(plungerGroup_.get(), std::string(kFolder) + "plunger.png", 49, kPlungerHeight);
    auto syringe = d.newImage(plungerGroup_.get(), std::string(kFolder) + "syringe.png", 140, 251);
    syringe->x = cx(), syringe->y = cy() + 50;
    // Positions are centres: the syringe, 251 high at cy + 50, has its top at cy - 75.5, which
    // puts the plunger's top at cy - 85.5.
    const float syringeTop = syringe->y - syringe->height() / 2;
    plunger_->x = cx(), plunger_->y = syringeTop - 10 + kPlungerHeight / 2;
    plungerStart_ = plunger_->y;
    plunger_->onTouch([this](const TouchEvent& ev) { return plungerTouch(ev); });
    view().toFront(panel().get());
}

bool TakeASample::plungerTouch(const TouchEvent& ev) {
    switch (ev.phase) {
        case TouchPhase::Began:
            rt().stage.setFocus(plunger_, ev.id);
            // Keeps the plunger from jumping to the finger: touched at y 200 with its centre at
            // 210, it goes to 190 when the finger reaches 180.
            fingerOffset_ = plunger_->y - ev.y;
            dragging_ = true;
            return true;
        case TouchPhase::Moved:
            if (dragging_)
                plunger_->y = std::clamp(ev.y + fingerOffset_, plungerStart_ - kPlungerTravel, plungerStart_);
            return true;
        case TouchPhase::Ended:
        // A cancelled touch counts as a release too, so it uses up the attempt.
        case TouchPhase::Cancelled:
            if (!dragging_) return true;
            dragging_ = false;
            rt().stage.setFocus(nullptr, ev.id);
            plungerReleased();
            return true;
    }
    return false;
}

void TakeASample::plungerReleased() {
    // One attempt: from now on touches pass the plunger by.
    plunger_->onTouch(nullptr);
    // A touch that never moved gives a pull of 0 and is judged like any other.
    const double pulled = std::fabs(static_cast<double>(plunger_->y) - plungerStart_);
    const double band = helper::getMiniGameScore(rangeOf(sampleTable()["correctDragValues"]), pulled);
    ctx.log("Take a sample: plunger pulled " + shown(pulled) + ", band " + shown(band));
    stepResult(band, dragFeedback(pulled, band), false, [this] { tiltIntro(); });
}

std::string TakeASample::dragFeedback(double pulled, double band) const {
    std::string text = feedbackFor(sampleTable()["dragFeedback"], band);
    // A pull that missed says which way, so that the next one can be mended.
    const helper::Range r = rangeOf(sampleTable()["correctDragValues"]);
    const char* way = pulled < r.min ? "DRAG_TOO_SHORT" : pulled > r.max ? "DRAG_TOO_FAR" : nullptr;
    if (way) text += "\n" + helper::L(ctx, way);
    return text;
}

// ---- step 2: puncture and take the sample ---------------------------------------------

void TakeASample::tiltIntro() {
    if (plungerGroup_) plungerGroup_->removeSelf();
    plungerGroup_.reset();
    plunger_.reset();
    auto hint = rt().display.newImage(&view(), std::string(kCommon) + "tilt_iphone.png", 148, 205);
    hint->x = cx(), hint->y = cy() - 10;
    intro({.step = "tilt_step",
           .startEvent = events::okayTilt,
           .promptKey = "TILT_TO_PUNCTURE",
           .hint = hint,
           .hintTurns = true,
           .keysKey = "KEYS_TILT_SAMPLE",
           .begin = [this] { tiltBegin(); }});
}

void TakeASample::tiltBegin() {
    stepStarted_ = rt().clock.now();
    Display& d = rt().display;
    const float W = ctx.globals.W, H = ctx.globals.H;
    const float syringeY = cy() + 30;

    // The column and the syringe turn together about the syringe's centre.
    syringeGroup_ = d.newGroup(&view());
    syringeGroup_->x = cx(), syringeGroup_->y = syringeY;
    const float columnBottom = H - (helper::isTall(ctx) ? 128.0f : 80.0f);
    // Children of the group count from its centre, hence the subtraction. On a 480-high screen the
    // bottom is 480 - 80 = 400 and syringeY is 240 + 30 = 270, so the column's foot lies at 130.
    column_ = d.newRect(syringeGroup_.get(), 0, columnBottom - syringeY, 40, 20, ctx.app.colours.red.color());
    column_->anchorY = 1;  // it grows upwards
    sampleSyringe_ = d.newImage(syringeGroup_.get(), std::string(kFolder) + "syringe_mask.png", 140, 340);
    sampleSyringe_->onTap([this](const TapEvent&) { return syringeTapped(); });

    // Not part of the turning group, but it shares the group's centre, so the rotation copied in
    // onTick() keeps both in line.
    needle_ = d.newImage(&view(), std::string(kFolder) + "needle.png", 140, 340);
    needle_->x = cx(), needle_->y = syringeY;
    // Over the needle, so that its tip seems to enter the vessel.
    const std::string artery = helper::isIpad(ctx) ? "ipad/artery.png" : "iphone/artery.png";
    artery_ = d.newImage(&view(), kFolder + artery, W, 40);
    artery_->x = cx(), artery_->y = syringeY + 130;

    readout_ = d.newText(
        &view(),
        {degreesText(0), ctx.app.fonts.imagoBoo, ctx.app.fonts.sizes.gameDesc, W - 20, TextAlign::Center},
        ctx.app.colours.black.color());
    readout_->x = cx(), readout_->y = H - 20;

    setRotationTarget(syringeGroup_);
    setPrompt(helper::L(ctx, "TAP_TO_TAKE_SAMPLE"));
    if (helper::isIpad(ctx)) prompt()->y = 70;
    view().toFront(panel().get());
}

bool TakeASample::syringeTapped() {
    // A tap inside the guard or during the series is still reported as handled. Nothing here
    // clears sampling_, so the step takes one series of samples.
    if (sampling_ || !pastTapGuard()) return true;
    sampling_ = true;
    setPrompt(helper::L(ctx, "PUNCTURE_ARTERY_45_DEG"));
    // The column grows for just as long as the series of samples runs, kSamples intervals.
    tween(column_, {.yScale = kColumnGrowth}, {.time = kSamples * kSampleInterval, .easing = Easing::Linear});
    every(
        kSampleInterval, [this](int n) { takeSample(n); }, kSamples);
    return true;
}

void TakeASample::takeSample(int n) {
    // The true deviation, even where the syringe on screen no longer follows.
    samples_.push_back(foldedAngle(tilt_));
    // n counts from 1, so the call with n equal to kSamples is the last one and does the judging.
    if (n < kSamples) return;
    // Folded before they are averaged: tilts of 10 and 350 count as 10 and 10 and give 10, where
    // the raw mean would be 180.
    double sum = 0;
    for (double s : samples_) sum += s;
    // The band is judged by the rounded number the prompt shows, not by the exact mean.
    const int angle = wholeDegreesUp(sum / kSamples);
    std::string text = helper::L(ctx, "Sample taken at FINAL_AVG degrees");
    if (auto at = text.find("FINAL_AVG"); at != std::string::npos)
        text.replace(at, std::string("FINAL_AVG").size(), std::to_string(angle));
    setPrompt(text);
    // Hiding it also stops onTick() from writing new degrees into it.
    readout_->isVisible = false;
    const double band = helper::getMiniGameScore(rangeOf(sampleTable()["correctSampleAngle"]), angle);
    ctx.log("Take a sample: puncture at " + std::to_string(angle) + " degrees, band " + shown(band));
    stepResult(band, feedbackFor(sampleTable()["sampleFeedback"], band), false, [this] { bubbleIntro(); });
}

// ---- step 3: remove the air bubbles ---------------------------------------------------

void TakeASample::bubbleIntro() {
    for (const NodePtr& n : std::initializer_list<NodePtr>{syringeGroup_, needle_, artery_, readout_})
        if (n) n->isVisible = false;
    if (helper::isIpad(ctx)) prompt()->y = 90;
    auto hint = rt().display.newImage(&view(), std::string(kCommon) + "tap_hand.png", 106, 168);
    hint->x = cx(), hint->y = cy() - 10;
    intro({.step = "bubble_step",
           .startEvent = events::okayBubble,
           .promptKey = "TAP_BUBBLES",
           .hint = hint,
           .begin = [this] { bubbleBegin(); }});
}

void TakeASample::bubbleBegin() {
    stepStarted_ = rt().clock.now();
    setPrompt(helper::L(ctx, "FLICK_SYRINGE"));
    // On the 480-high content areas the syringe's cap reaches up to the prompt
    // line: the prompt moves up, as it does for the puncture on the iPad.
    if (!helper::isTall(ctx)) prompt()->y = 70;
    // Cleared before the group is removed, so that the frame does not go on turning a node that
    // has left the screen.
    setRotationTarget(nullptr);
    for (const NodePtr& n : std::initializer_list<NodePtr>{syringeGroup_, needle_, artery_, readout_})
        if (n) n->removeSelf();
    // Once these are null, onTick() has nothing left to do in this step.
    syringeGroup_.reset(), needle_.reset(), artery_.reset(), readout_.reset(), column_.reset(),
        sampleSyringe_.reset();

    Display& d = rt().display;
    const float syringeY = cy() - 15;
    bubbleSyringe_ = d.newImage(&view(), std::string(kFolder) + "tap_syringe.png", 140, 320);
    bubbleSyringe_->x = cx(), bubbleSyringe_->y = syringeY;
    // The bubbles are made after the markings, so their layer has to take its place in the drawing
    // order now.
    bubbleLayer_ = d.newGroup(&view());  // beneath the markings
    markings_ = d.newImage(&view(), std::string(kFolder) + "syringe_markings.png", 140, 320);
    markings_->x = cx(), markings_->y = syringeY;
    makeBubbles(syringeY);

    startCountdown(kBubbleSeconds);
    timeUpListener_ = listen(events::timeUp, [this] { bubbleTimeUp(); });
    countingTaps_ = true;
    // Nothing here removes this listener when the step ends; countingTaps_ is what switches it
    // off.
    lifetime().onScreenTap([this](const TapEvent&) { return screenTapped(); });
    view().toFront(panel().get());
}

// Scatters the bubbles in a patch low in the syringe and lets each rise at its own speed, 95 units
// in 3 to 5 seconds. On a 480-high screen syringeY is 225, so they start between y 275 and 305 and
// come to rest between 180 and 210.
void TakeASample::makeBubbles(float syringeY) {
    auto& random = rt().random;
    const int midX = static_cast<int>(std::lround(ctx.globals.W / 2));
    const int lowY = static_cast<int>(std::lround(syringeY)) + 50;
    for (int i = 1; i <= kBubbles; ++i) {
        // A seed given at launch keeps a run reproducible; otherwise each bubble
        // draws from the clocks, as a phone would.
        if (!random.pinned())
            random.seed(static_cast<std::uint64_t>(rt().clock.processorSeconds() * 1000) +
                        static_cast<std::uint64_t>(rt().clock.seconds()) + static_cast<std::uint64_t>(i));
        auto bubble = rt().display.newImage(bubbleLayer_.get(), std::string(kFolder) + "bubble.png", 6, 6);
        bubble->x = static_cast<float>(random.between(midX - 10, midX + 10));
        bubble->y = static_cast<float>(random.between(lowY, lowY + 30));
        bubble->alpha = static_cast<float>(random.between(50, 75)) / 100.0f;
        tween(bubble, {.y = bubble->y - kBubbleRise},
              {.time = static_cast<double>(random.between(3000, 5000)), .easing = Easing::Linear});
        bubbles_.push_back(std::move(bubble));
    }
}

// There is no hit test: a tap anywhere takes away the newest bubble, so clearing the syringe needs
// kBubbles taps. A tap that does not count returns false.
bool TakeASample::screenTapped() {
    if (!countingTaps_ || !pastTapGuard()) return false;
    if (!bubbles_.empty()) {
        bubbles_.back()->removeSelf();
        bubbles_.pop_back();
    }
    return true;
}

// Clearing the bubbles early does not end the step; it is judged here when the countdown runs out.
// Tap counting goes off first, so that a late tap cannot remove a bubble that has already cost the
// point.
void TakeASample::bubbleTimeUp() {
    countingTaps_ = false;
    timeUpListener_.cancel();
    if (timer()) timer()->isVisible = false;
    const double band = bubbles_.empty() ? 1 : 0;
    ctx.log("Take a sample: " + std::to_string(bubbles_.size()) + " bubbles left, band " + shown(band));
    stepResult(band, feedbackFor(sampleTable()["bubbleFeedback"], band), true);
}

}  // namespace oxyra::appdata::minigames
