#pragma once
// The round results, "appdata.main.results.main": closes each round of a game
// with the round's score, percentage, time and mini-game stars, and leads to
// the next round; after the last round it makes the game's totals, saves them
// to the scoreboard and leads to the overall results alone. After a practice
// run it shows a verdict on the mini-game and leads back to the practice menu;
// after a weak-topic practice round (parameters "weakTopics", "right",
// "asked") it shows the round's score and saves nothing.
#include <memory>
#include <string>

#include "appdata/common/app_scene.hpp"
#include "appdata/main/results/score_frame.hpp"

namespace oxyra::appdata::results {

class ResultsScene : public AppScene {
public:
    explicit ResultsScene(AppContext& context) : AppScene(context, AppConfig::Scenes::results) {}

    void create(const Params& params) override;

    /// The practice verdict picture's name for a mini-game score m out of M:
    /// "practice1" for every step at its best, "practice3" below half, else "practice2".
    static const char* verdict(double m, int M);

    /// The score frame (built by create).
    [[nodiscard]] const ScoreFrame& frame() const { return *frame_; }

protected:
    [[nodiscard]] BarState bar() const override;
    void onEntered(const Params&) override;
    void onExiting() override;

private:
    using AppConfig = etc::config::AppConfig;
    bool nextRound();

    bool practice_ = false;
    bool weak_ = false;
    bool gaugeStarted_ = false;  // a return from the review finds it run
    int round_ = 1;
    std::unique_ptr<ScoreFrame> frame_;
};

}  // namespace oxyra::appdata::results
