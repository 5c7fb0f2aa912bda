/*
 * Lays out the score frame from top to bottom and guards its buttons against double presses. The
 * constructor places the header and the rows, moving rowsBottom_ down as it goes, and addButton
 * then places buttons below that point. Buttons begin disabled; the owner enables them, here from
 * the callback of runGauge. While a button's action runs, busy_ keeps the whole set disabled, and
 * a failed action releases it.
 */
#include "appdata/main/results/score_frame.hpp"

#include <algorithm>

#include "appdata/common/answer_log.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::results {

namespace {
constexpr float kHeaderTop = 54;
constexpr float kMargin = 10;  // buttons: from the left edge, from the last row, between them
constexpr float kRowHeight = 60;
constexpr float kIcon = 44;
constexpr float kPusherW = 86, kPusherH = 48;
constexpr float kBarW = 24;
constexpr double kGaugeMs = 500;
// At 100 percent the pusher moves 60 units while the bar, scaled 5 times, is 120 wide, so 60 units
// of it show beyond the pusher; at 50 percent 30 units show.
constexpr float kPusherUnitsPerPercent = 0.6f;
}  // namespace

bool leaveTo(AppContext& ctx, const std::string& scene, GotoOptions options) {
    if (ctx.rt.scenes.gotoScene(scene, std::move(options))) return true;
    ctx.log("Results: cannot open " + scene);
    return false;
}

// The missed questions are looked up when the link is asked for, not when it is pressed. The
// action keeps its own copies of from and round because it runs after this function has returned.
std::optional<BarLink> reviewLink(AppContext& ctx, const std::string& from, int round) {
    if (answer_log::missed(ctx, round).empty()) return std::nullopt;
    return BarLink{
        "Review Answers", [&ctx, from, round] {
            const auto& tr = ctx.app.transitions;
            return leaveTo(
                ctx, etc::config::AppConfig::Scenes::review,
                {tr.scenes.default_, tr.duration.sceneDefault, {{"from", from}, {"round", round}}});
        }};
}

std::string ScoreFrame::headerPicture(const AppContext& ctx, const std::string& name) {
    return "images/results/score/" + ctx.globals.DEVICE + "/" + ctx.globals.LANGUAGE + "/" + name + ".png";
}

ScoreFrame::ScoreFrame(AppContext& ctx, Group& view, const FrameContent& c) : ctx_(ctx), view_(view) {
    Display& d = ctx.rt.display;
    const bool ipad = helper::isIpad(ctx);
    const float headerW = ipad ? 340 : 300, headerH = helper::isTall(ctx) ? 146 : 116;
    header_ = d.newImage(&view, c.header, headerW, headerH);
    header_->anchorY = 0;
    header_->x = ctx.globals.halfW, header_->y = kHeaderTop;
    // From here on rowsBottom_ is the running bottom edge. On a device that is not tall it starts
    // at 54 + 116 = 170, the rows then end at 235, 300 and 365, and the buttons begin at 375.
    rowsBottom_ = kHeaderTop + headerH;

    buildRow(0, "images/common/icons/play.png", c.played, c);
    buildRow(1, "images/common/icons/time.png", c.time, c);
    buildRow(2, "images/common/icons/hand.png", "", c);
    if (c.gauge) buildGauge(*c.gauge);
}

// Moves rowsBottom_ on by one gap and one row, so the rows must be built in their order on screen;
// index does not affect the position, it only tells the star row from the text rows.
void ScoreFrame::buildRow(int index, const char* icon, const std::string& text, const FrameContent& c) {
    Display& d = ctx_.rt.display;
    const float gap = helper::isTall(ctx_) ? 10 : 5;
    const float w = helper::isIpad(ctx_) ? 340 : 300;
    const float top = rowsBottom_ + gap;
    const float left = ctx_.globals.halfW - w / 2, cy = top + kRowHeight / 2;
    rowsBottom_ = top + kRowHeight;

    auto strip =
        d.newImage(&view_, "images/results/score/" + ctx_.globals.DEVICE + "/scoreboard.png", w, kRowHeight);
    strip->anchorX = strip->anchorY = 0;
    strip->x = left, strip->y = top;
    auto pic = d.newImage(&view_, icon, kIcon, kIcon);
    pic->x = left + 8 + kIcon / 2, pic->y = cy;

    // The value starts a little after the icon.
    const float valueLeft = left + 8 + kIcon + 14;
    if (index == 2) {
        star_row::build(ctx_, view_, c.stars, c.starPlaces,
                        {.size = c.starSize, .step = c.starStep, .x = valueLeft, .y = cy});
        return;
    }
    const auto& fonts = ctx_.app.fonts;
    auto t = d.newText(&view_, {text, fonts.imagoBoo, fonts.sizes.resultScore, 0, TextAlign::Left},
                       ctx_.app.colours.black.color());
    t->anchorX = 0;
    t->x = valueLeft, t->y = cy;
}

void ScoreFrame::buildGauge(int percent) {
    Display& d = ctx_.rt.display;
    // A set percent_ also tells runGauge that bar_ and pusher_ exist. The clamped value feeds both
    // the text and the movement, so 104 would read 100% and stop at the full width.
    percent_ = std::clamp(percent, 0, 100);
    // The header is anchored at its top edge, so half its height has to be added to reach its
    // middle.
    const float hx = header_->x, hy = header_->y + header_->height() / 2;
    const float px = hx - 100, py = hy + (helper::isIpad(ctx_) ? 20 : 22);
    // The bar first: the pusher is drawn over the part it has pushed into.
    bar_ = d.newRect(&view_, px + kPusherW / 2, py, kBarW, kPusherH - 14, ctx_.app.colours.white.color());
    // Anchored at its left edge, the bar grows only to the right when its xScale is raised.
    bar_->anchorX = 0;
    pusher_ = d.newImage(&view_, "images/results/score/common/score_pusher.png", kPusherW, kPusherH);
    pusher_->x = px, pusher_->y = py;

    const auto& fonts = ctx_.app.fonts;
    auto text = d.newText(&view_, {std::to_string(*percent_) + "%", fonts.imagoBoo, 50, 0, TextAlign::Center},
                          ctx_.app.colours.white.color());
    text->x = hx, text->y = header_->y + header_->height() / 4;
}

void ScoreFrame::runGauge(Lifetime& lifetime, std::function<void()> done) {
    if (!percent_) {
        if (done) done();
        return;
    }
    const float p = static_cast<float>(*percent_);
    const float widest = helper::isIpad(ctx_) ? 5.2f : 5.0f;
    // The floor of 1 keeps the bar from shrinking: at 10 percent 5.0 * 0.1 is 0.5, so it stays 24
    // wide. Growth shows only above 20 percent, or a little earlier on the iPad.
    const float scale = std::max(1.0f, widest * p / 100);
    lifetime.tween(bar_, {.xScale = scale}, {.time = kGaugeMs, .easing = Easing::Linear});
    // The target is counted from the pusher's present place, so a second run would move it
    // further: 80 percent adds 48 units each time. Callers therefore run the gauge once. Only this
    // tween carries done, so it is not called twice.
    lifetime.tween(pusher_, {.x = pusher_->x + p * kPusherUnitsPerPercent},
                   {.time = kGaugeMs, .easing = Easing::Linear, .onComplete = std::move(done)});
}

std::shared_ptr<Button> ScoreFrame::addButton(Slot slot, const std::string& labelKey, Action action) {
    const std::string& device = ctx_.globals.DEVICE;
    const bool ipad = helper::isIpad(ctx_), tall = helper::isTall(ctx_);
    const bool wide = slot == Slot::Wide;
    const float w = wide ? (ipad ? 340 : 300) : (ipad ? 165 : 145);
    const float h = tall ? 99 : 60;
    const std::string folder = "images/results/buttons/" + device + "/";
    const std::string name = wide ? "wide_button" : "small_button";
    const auto& fonts = ctx_.app.fonts;
    auto b = ctx_.rt.widgets.newButton(&view_, {.defaultFile = folder + name + ".png",
                                                .overFile = folder + name + "_select.png",
                                                .width = w,
                                                .height = h,
                                                .label = helper::L(ctx_, labelKey),
                                                .font = fonts.imagoBoo,
                                                .fontSize = fonts.sizes.smallButton,
                                                .labelColor = ctx_.app.colours.white.color()});
    // With small buttons 145 wide, the left one spans 10 to 155 and the right one starts at 165. A
    // wide button uses the left margin as well.
    const float left = slot == Slot::Right ? kMargin + w + kMargin : kMargin;
    b->x = left + w / 2;
    b->y = rowsBottom_ + kMargin + h / 2;
    // The face stands on a lip at its bottom: the label sits on the face.
    b->labelNode()->y = -2;
    b->setEnabled(false);
    // The handler keeps a plain pointer to this frame, so the frame must stay at its address for
    // as long as its buttons can be pressed. After a successful action busy_ stays set and the
    // buttons remain disabled; an empty action counts as failed and gives them back.
    b->setOnRelease([this, action = std::move(action)](const TouchEvent&) {
        if (busy_) return;
        busy_ = true;
        setButtonsEnabled(false);
        if (action && action()) return;
        busy_ = false;
        setButtonsEnabled(true);
    });
    buttons_.push_back(b);
    return b;
}

void ScoreFrame::setButtonsEnabled(bool on) {
    // Testing busy_ here keeps a gauge that ends during an action from enabling the buttons again.
    for (auto& b : buttons_) b->setEnabled(on && !busy_);
}

}  // namespace oxyra::appdata::results
