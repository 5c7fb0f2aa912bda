#pragma once
// The question scene, "appdata.main.questions.main": one question round of a
// game, each question against a 30-second countdown.
//
//   state       | entered when                 | left when
//   ------------+------------------------------+--------------------------------------
//   preparing   | created                      | entered: open, question 1
//   open        | entry, or a rebuild          | a choice: revealing; time-up: changing
//   revealing   | a choice (scored at once)    | 750 ms later: feedback
//   feedback    | the panel slides in          | "Okay": dismissing
//   dismissing  | "Okay"                       | panel out: changing (or round over)
//   changing    | time-up, or the panel is out | every flip reported + 250 ms: rebuild, open
//               | (a time-up shows "Time's up!" over the question card until the rebuild)
//   round over  | the last question is done    | mini-game unlocked; on to its announcement
//
// Answer releases count only while open. "Quit" (the bar's back button)
// leaves from any state; leaving cancels every pending step.
//
// With the parameter "weakTopics" it plays a weak-topic practice round
// instead: up to ten questions from the weakest topics of history.json, from
// every round of the bank. It then writes no game keys, unlocks nothing, and
// ends on the practice results; "Quit" leads back to the practice menu.
#include <array>
#include <memory>
#include <vector>

#include "appdata/common/app_scene.hpp"
#include "appdata/main/questions/cards.hpp"
#include "appdata/main/questions/modules/countdown.hpp"
#include "appdata/main/questions/play_order.hpp"

namespace oxyra::appdata::questions {

class QuestionScene : public AppScene {
public:
    explicit QuestionScene(AppContext& context)
        : AppScene(context, etc::config::AppConfig::Scenes::questions) {}

    void create(const Params& params) override;

    /// For tests: the questions in play order, and the one on screen (from 1).
    [[nodiscard]] const std::vector<Question>& playOrder() const { return order_; }
    [[nodiscard]] int current() const { return k_; }
    [[nodiscard]] bool accepting() const { return accepting_; }
    [[nodiscard]] const AnswerCard& card(int slot) const {
        return *answers_[static_cast<std::size_t>(slot - 1)];
    }
    [[nodiscard]] const QuestionCard& questionCard() const { return *questionCard_; }
    [[nodiscard]] const std::shared_ptr<countdown::Countdown>& timer() const { return countdown_; }
    [[nodiscard]] const GroupPtr& panel() const { return panel_; }
    [[nodiscard]] const GroupPtr& timeUpBanner() const { return timeUpBanner_; }

protected:
    [[nodiscard]] BarState bar() const override;
    void onEntered(const Params&) override;
    void onExiting() override;

private:
    [[nodiscard]] std::string titleFor(int k) const;
    void buildCards();
    void buildPanel();
    void setButtonsEnabled(bool on);
    void choose(int slot);
    void showFeedback();
    void dismissed();
    void timeUp();
    void advance();
    void flipDone();
    void rebuild();
    void roundOver();
    /// Adds question k_ to the answer log: `slot` chosen, 0 for a time-out.
    void logAnswer(int slot);
    /// Turns a card group to `scale` on one axis in the flip time, darkening
    /// its overlay on the way; `halfway` runs when the card is edge-on.
    void turn(const GroupPtr& card, const std::shared_ptr<Rect>& overlay, bool vertical, float scale,
              std::function<void()> halfway);
    const Question& question(int k) const { return order_[static_cast<std::size_t>(k - 1)]; }

    /// The weak-topic round's questions, from the history and the bank.
    void drawWeakTopicRound(const nlohmann::json& bank);

    int n_ = 1, N_ = 0, k_ = 1;
    bool weak_ = false;  ///< a weak-topic practice round
    int right_ = 0;      ///< its right answers
    std::vector<Question> order_;
    bool accepting_ = false;
    int chosen_ = 0;  ///< slot 1..4, 0 for none
    int flips_ = 0;
    float cardsTop_ = 0;
    std::unique_ptr<QuestionCard> questionCard_;
    std::array<std::unique_ptr<AnswerCard>, 4> answers_;
    GroupPtr cards_, panel_;
    GroupPtr timeUpBanner_;  ///< over the question card from a time-up to the rebuild
    std::shared_ptr<Text> feedback_;
    std::shared_ptr<Button> okay_;
    std::shared_ptr<countdown::Countdown> countdown_;
    HandleBag pending_;  ///< timers and tweens that leaving cancels
};

}  // namespace oxyra::appdata::questions
