#pragma once
// The review of missed questions, "appdata.main.review.main": every question
// of a round (or of the whole game) answered wrong or run out of time, in the
// order asked, each with the answer chosen ("No answer" for a time-out) marked
// wrong, the right answer marked right, and the question's feedback. The list
// scrolls when it is taller than the screen.
//
// It is opened by a results scene, which stays alive under it: Back returns
// there, and the game goes on from where it was.
//
// Parameters: "from" (the scene Back returns to), "round" (the round whose
// questions are reviewed; 0 for every round).
#include <memory>
#include <string>
#include <vector>

#include "appdata/common/answer_log.hpp"
#include "appdata/common/app_scene.hpp"
#include "platform/widgets/scroll_view.hpp"

namespace oxyra::appdata::review {

class ReviewScene : public AppScene {
public:
    explicit ReviewScene(AppContext& context) : AppScene(context, etc::config::AppConfig::Scenes::review) {}

    void create(const Params& params) override;

    /// The questions shown, top to bottom.
    [[nodiscard]] const std::vector<answer_log::AnsweredQuestion>& shown() const { return missed_; }
    [[nodiscard]] const std::shared_ptr<ScrollView>& scroller() const { return scroll_; }

protected:
    [[nodiscard]] BarState bar() const override;
    [[nodiscard]] LastSceneRule lastSceneRule() const override { return LastSceneRule::RecordOnly; }
    void onExiting() override;

private:
    /// Lays out one missed question from `top`; returns the bottom of what it drew.
    float buildEntry(const answer_log::AnsweredQuestion& q, float top);
    /// A text wrapped to the width, its top-left at (x, top); returns its bottom.
    float addText(const std::string& text, FontRole font, float size, Color colour, float x,
                  float top);
    /// An answer line: the right or wrong mark, then the label; returns its bottom.
    float addAnswer(const std::string& label, bool right, float top);

    std::string from_;
    std::vector<answer_log::AnsweredQuestion> missed_;
    std::shared_ptr<ScrollView> scroll_;
};

}  // namespace oxyra::appdata::review
