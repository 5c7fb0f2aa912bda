#pragma once
// The scoreboard, "appdata.main.scoreboard.main": the best finished games of
// scores.json, one row each, best first (place, total time, percentage,
// mini-game stars). Its bar leads back to the main menu and, once a game is
// in history.json, on to the Progress view.
#include <vector>

#include "appdata/common/app_scene.hpp"
#include "appdata/common/game_records.hpp"

namespace oxyra::appdata::scoreboard {

class ScoreboardScene : public AppScene {
public:
    explicit ScoreboardScene(AppContext& context) : AppScene(context, AppConfig::Scenes::scoreboard) {}

    void create(const Params&) override;

    /// The rows shown, top to bottom.
    [[nodiscard]] const std::vector<GroupPtr>& rows() const { return rows_; }

protected:
    [[nodiscard]] BarState bar() const override;
    void onExiting() override;

private:
    using AppConfig = etc::config::AppConfig;
    void buildRow(int place, const game_records::ScoreEntry& entry, float middle);

    std::vector<GroupPtr> rows_;
    bool hasHistory_ = false;  // the Progress view has a game to show
};

}  // namespace oxyra::appdata::scoreboard
