#pragma once
// The overall results, "appdata.main.results.overall": the totals of the game
// just finished (right answers, percentage, total time, all mini-game stars),
// leading to the certificate or back to the main menu.
#include <memory>
#include <string>

#include "appdata/common/app_scene.hpp"
#include "appdata/main/results/score_frame.hpp"

namespace oxyra::appdata::results {

class OverallScene : public AppScene {
public:
    explicit OverallScene(AppContext& context) : AppScene(context, AppConfig::Scenes::resultsOverall) {}

    void create(const Params&) override;

    /// The score frame (built by create).
    [[nodiscard]] const ScoreFrame& frame() const { return *frame_; }

protected:
    [[nodiscard]] BarState bar() const override;
    void onEntered(const Params&) override;
    void onExiting() override;

private:
    using AppConfig = etc::config::AppConfig;

    std::unique_ptr<ScoreFrame> frame_;
    bool gaugeStarted_ = false;  // a return from the review finds it run
};

}  // namespace oxyra::appdata::results
