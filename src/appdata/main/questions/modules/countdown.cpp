/*
 * Draws a labelled bar and shrinks it with a single tween, whose completion is the time-up event.
 * Each start goes through reset(), which cancels the old run first, so no more than one run can
 * report.
 */
#include "appdata/main/questions/modules/countdown.hpp"

#include "appdata/common/events.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::countdown {

namespace {
constexpr float kWidth = 175, kHeight = 25;
}

Countdown::Countdown(AppContext& ctx, Lifetime& owner, float cx, float cy, double seconds)
    : ctx_(ctx), owner_(owner), x_(cx), y_(cy), seconds_(seconds) {
    Display& d = ctx.rt.display;
    bar_ = d.newRect(this, cx, cy, kWidth, kHeight, ctx.app.colours.blue.color());
    const auto& fonts = ctx.app.fonts;
    label_ = d.newText(
        this, {helper::L(ctx, "Time"), fonts.imagoBoo, fonts.sizes.answerSmall, kWidth, TextAlign::Center},
        ctx.app.colours.white.color());
    label_->x = cx, label_->y = cy;
}

void Countdown::start() {
    // The last run may have left the bar shrunk or hidden, so both are restored before the tween
    // starts. Over 30 seconds the scale is about 0.5 after 15.
    bar_->xScale = 1;
    bar_->isVisible = true;
    // The bar shrinks about its centre, so both ends close in on the label.
    run_ = owner_.tween(bar_, {.xScale = 0.01f},
                        {.time = seconds_ * 1000, .easing = Easing::Linear, .onComplete = [this] {
                             bar_->isVisible = false;
                             ctx_.rt.events.dispatch(events::timeUp);
                         }});
}

void Countdown::pause() { run_.cancel(); }

void Countdown::reset() {
    run_.cancel();
    bar_->x = x_, bar_->y = y_;
    start();
}

// The run is cancelled first, so its callback cannot touch the bar once that is removed.
void Countdown::destroy() {
    run_.cancel();
    removeAll();
    removeSelf();
}

void Countdown::hideText() { label_->isVisible = false; }

std::shared_ptr<Countdown> create(AppContext& ctx, Lifetime& owner, Group& parent, float x, float y,
                                  double seconds) {
    auto c = std::make_shared<Countdown>(ctx, owner, x, y, seconds);
    parent.insert(c);
    c->reset();
    return c;
}

}  // namespace oxyra::appdata::countdown
