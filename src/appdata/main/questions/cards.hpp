#pragma once
// The cards of the question scene: the question card and the four answer
// cards, each a group placed at its centre so that it turns about its own
// axis. They hold no timing: the scene turns them.
#include <functional>
#include <memory>
#include <string>

#include "appdata/app_context.hpp"
#include "appdata/main/questions/play_order.hpp"

namespace oxyra::appdata::questions {

/// Card sizes by device class.
struct CardSizes {
    float questionW, questionH, answerW, answerH;
};
CardSizes cardSizes(const AppContext& ctx);

struct QuestionCard {
    QuestionCard(AppContext& ctx, Group& parent, float left, float top, const std::string& text);
    /// Removes the card from the screen.
    void remove() const { group->removeSelf(); }

    GroupPtr group;
    std::shared_ptr<Image> image;
    std::shared_ptr<Text> text;
    std::shared_ptr<Rect> overlay;  ///< black, transparent unless the card turns
};

struct AnswerCard {
    /// `onChoose` is called with the slot (1 to 4) when the card's button is released.
    AnswerCard(AppContext& ctx, Group& parent, float cx, float cy, int slot,
               std::function<void(int)> onChoose);
    /// Shows the answer: its label at the answer size (the small one above 75
    /// bytes), its rightness; a card of an empty label is hidden.
    void fill(const Answer& answer);
    /// The face after the reveal: text emptied, highlight off, the back and the icon shown.
    void showBack(bool right);
    /// The face of a new question: highlight, back and icon gone, text opaque.
    void clearFace();
    void remove() const { group->removeSelf(); }

    AppContext& ctx;
    int slot;
    GroupPtr group;
    std::shared_ptr<Button> button;
    std::shared_ptr<Image> highlight, back, icon;
    std::shared_ptr<Text> text;
    std::shared_ptr<Rect> overlay;  ///< black, 2 units in from each edge
    bool isCorrect = false;
};

}  // namespace oxyra::appdata::questions
