/*
 * Builds a scrolling column of missed questions. create fetches them and passes a running y
 * through buildEntry, which stacks its parts with addText and addAnswer; each of these returns the
 * bottom of what it drew, and the next part starts from there. The scroll view must exist before
 * any of them runs, since they draw into its content.
 */
#include "appdata/main/review/main.hpp"

#include <algorithm>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::review {

namespace {
constexpr float kMargin = 10;
constexpr float kMark = 22;      // the right and wrong marks
constexpr float kLineGap = 6;    // between the parts of one question
constexpr float kEntryGap = 14;  // above and below the rule between questions
constexpr float kFooterRoom = 40;
}  // namespace

void ReviewScene::create(const Params& params) {
    from_ = param<std::string>(params, "from", etc::config::AppConfig::Scenes::results);
    missed_ = answer_log::missed(ctx, param<int>(params, "round", 0));
    helper::addBg(ctx, view(), 255);

    const float top = ctx.globals.navigationBar->height();
    scroll_ = rt().widgets.newScrollView(
        &view(),
        {.left = 0, .top = top, .width = ctx.globals.W, .height = ctx.globals.H - top - kFooterRoom});
    float y = kEntryGap;
    for (std::size_t i = 0; i < missed_.size(); ++i) {
        // A rule is drawn only between entries. If one ends at 100, the rule stands at 114 and the
        // next entry starts at 128.
        if (i > 0) {
            auto rule = rt().display.newRect(&scroll_->content(), kMargin, y, ctx.globals.W - 2 * kMargin, 1,
                                             ctx.app.colours.grey.color());
            rule->anchorX = rule->anchorY = 0;
            y += kEntryGap;
        }
        y = buildEntry(missed_[i], y) + kEntryGap;
    }
    // y includes the gap below the last entry; an empty list leaves just the first gap, 14.
    scroll_->setScrollHeight(y);
}

float ReviewScene::addText(const std::string& text, FontRole font, float size, Color colour,
                           float x, float top) {
    // The same style is drawn and measured, so the returned bottom matches the wrapped text. The
    // width runs from x to the right margin: at x = 40 on a screen 320 wide it is 270.
    const TextStyle style{text, font, size, ctx.globals.W - x - kMargin, TextAlign::Left};
    auto t = rt().display.newText(&scroll_->content(), style, colour);
    t->anchorX = t->anchorY = 0;
    t->x = x, t->y = top;
    return top + rt().text->measure(style).height;
}

float ReviewScene::addAnswer(const std::string& label, bool right, float top) {
    const auto& fonts = ctx.app.fonts;
    const Color colour = right ? ctx.app.colours.blue.color() : ctx.app.colours.red.color();
    const float bottom =
        addText(label, fonts.imagoMed, fonts.sizes.feedback, colour, kMargin + kMark + 8, top);
    auto mark = rt().display.newImage(
        &scroll_->content(),
        std::string("images/questions/common/") + (right ? "correct" : "incorrect") + ".png", kMark, kMark);
    // Beside the first line of the label.
    mark->x = kMargin + kMark / 2, mark->y = top + kMark / 2 - 2;
    // A label of one short line can end above the foot of its mark, so the lower of the two
    // bottoms counts.
    return std::max(bottom, top + kMark);
}

float ReviewScene::buildEntry(const answer_log::AnsweredQuestion& q, float top) {
    const auto& fonts = ctx.app.fonts;
    const Color black = ctx.app.colours.black.color();
    float y = addText(q.question, fonts.imagoMed, fonts.sizes.feedback, black, kMargin, top) + kLineGap;
    // An empty chosen answer stands for a time-out and gets the translated words. This line is
    // marked wrong without a test, because the list holds missed questions only.
    y = addAnswer(q.chosen.empty() ? helper::L(ctx, "No answer") : q.chosen, false, y) + kLineGap;
    y = addAnswer(q.right, true, y) + kLineGap;
    return addText(q.feedback, fonts.imagoBoo, fonts.sizes.question, black, kMargin, y);
}

BarState ReviewScene::bar() const { return {.title = "Review Answers", .backTarget = from_}; }

void ReviewScene::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

}  // namespace oxyra::appdata::review
