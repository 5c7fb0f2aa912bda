/*
 * Builds the display objects of the question and answer cards and changes an answer card's face
 * while the scene turns it. Each constructor places a group by its centre and hangs image, text
 * and darkening overlay in it, so one scale on the group turns the whole card. After that the
 * scene drives an answer card: fill sets the content, showBack puts up the reveal, and clearFace
 * followed by fill readies it for another question.
 */
#include "appdata/main/questions/cards.hpp"

#include "appdata/common/helper.hpp"

namespace oxyra::appdata::questions {

namespace {
/// Labels longer than this are shown in the small answer size.
constexpr std::size_t kLongLabel = 75;
/// The face's rim stands 4 units in from each side; the answer keeps a
/// further 4.5 clear of it, so a full line does not seem to touch it.
constexpr float kRimInset = 4, kTextMargin = 4.5f;

/// 128 on the iPhone cards, 148 on the iPad's.
float answerWrapWidth(const CardSizes& s) { return s.answerW - 2 * (kRimInset + kTextMargin); }
}  // namespace

CardSizes cardSizes(const AppContext& ctx) {
    if (helper::isIpad(ctx)) return {340, 117, 165, 119};
    if (helper::isTall(ctx)) return {300, 145, 145, 150};
    return {300, 117, 145, 119};
}

QuestionCard::QuestionCard(AppContext& ctx, Group& parent, float left, float top,
                           const std::string& question) {
    Display& d = ctx.rt.display;
    const CardSizes s = cardSizes(ctx);
    group = d.newGroup(&parent);
    // The arguments give the top left corner, but the group sits at the centre: left 10 and width
    // 300 put x at 160.
    group->x = left + s.questionW / 2, group->y = top + s.questionH / 2;
    image = d.newImage(group.get(), "images/questions/" + ctx.globals.DEVICE + "/box/question.png",
                       s.questionW, s.questionH);
    const auto& fonts = ctx.app.fonts;
    text = d.newText(group.get(), {question, fonts.imagoMed, fonts.sizes.question, 280, TextAlign::Center},
                     ctx.app.colours.white.color());
    overlay = d.newRect(group.get(), 0, 0, s.questionW, s.questionH, Color{0, 0, 0});
    overlay->alpha = 0;
}

AnswerCard::AnswerCard(AppContext& context, Group& parent, float cx, float cy, int cardSlot,
                       std::function<void(int)> onChoose)
    : ctx(context), slot(cardSlot) {
    Display& d = ctx.rt.display;
    const CardSizes s = cardSizes(ctx);
    const std::string folder = "images/questions/" + ctx.globals.DEVICE + "/buttons/";
    group = d.newGroup(&parent);
    group->x = cx, group->y = cy;
    // The callback takes its own copy of the slot and no pointer to the card, so a release reports
    // a plain number and the scene looks the card up itself.
    button = ctx.rt.widgets.newButton(
        group.get(),
        {.defaultFile = folder + "answer.png",
         .overFile = folder + "selection.png",
         .width = s.answerW,
         .height = s.answerH,
         .onRelease = [onChoose = std::move(onChoose), cardSlot](const TouchEvent&) { onChoose(cardSlot); }});
    highlight = d.newImage(group.get(), folder + "selection.png", s.answerW, s.answerH);
    highlight->isVisible = false;
    back = d.newImage(group.get(), folder + "reverse.png", s.answerW, s.answerH);
    back->isVisible = false;
    const auto& fonts = ctx.app.fonts;
    text = d.newText(group.get(),
                     {"", fonts.imagoMed, fonts.sizes.answer, answerWrapWidth(s), TextAlign::Center},
                     ctx.app.colours.white.color());
    overlay = d.newRect(group.get(), 0, 0, s.answerW - 4, s.answerH - 4, Color{0, 0, 0});
    overlay->alpha = 0;
}

// Sets the size on every call, so a card that held a long label goes back to the normal size for a
// short one. The length is counted in bytes, so accented letters reach the limit sooner; exactly
// 75 still gets the normal size.
void AnswerCard::fill(const Answer& answer) {
    const auto& fonts = ctx.app.fonts;
    TextStyle st = text->style();
    st.text = answer.label;
    st.size = answer.label.size() > kLongLabel ? fonts.sizes.answerSmall : fonts.sizes.answer;
    text->setStyle(st);
    isCorrect = answer.isCorrect;
    group->isVisible = !answer.label.empty();
}

void AnswerCard::showBack(bool right) {
    text->setText("");
    highlight->isVisible = false;
    back->isVisible = true;
    // Takes down an icon left from an earlier reveal, as assigning the new one would only drop
    // this reference to it.
    if (icon) icon->removeSelf();
    icon = ctx.rt.display.newImage(
        group.get(), std::string("images/questions/common/") + (right ? "correct" : "incorrect") + ".png", 50,
        50);
    // The card lies turned (x scale -1): mirror the icon so that it reads upright.
    icon->xScale = -1;
}

void AnswerCard::clearFace() {
    highlight->isVisible = false;
    back->isVisible = false;
    if (icon) icon->removeSelf();
    // An empty pointer tells the next showBack or clearFace that there is no icon to remove.
    icon.reset();
    text->alpha = 1;
}

}  // namespace oxyra::appdata::questions
