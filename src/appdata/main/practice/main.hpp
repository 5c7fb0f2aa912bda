#pragma once
// The practice menu, "appdata.main.practice.main": the three mini-games in
// game order; each one the quiz has unlocked opens in practice mode, the others
// are shown locked. Under them "Weak Topics", a question round on the weakest
// topics, usable once history.json holds a game.
#include <array>
#include <memory>
#include <string>

#include "appdata/common/app_scene.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::appdata::practice {

class PracticeMenu : public AppScene {
public:
    explicit PracticeMenu(AppContext& context)
        : AppScene(context, etc::config::AppConfig::Scenes::practice) {}

    void create(const Params& params) override;
    void destroyed() override;

    /// The bar's title size: 16 in Italian, where the title is long; else the bar's own.
    static float titleSize(const AppContext& ctx);

protected:
    [[nodiscard]] BarState bar() const override;
    void onExiting() override;

private:
    struct Entry {
        const char* label;      ///< translation key
        std::string nextScene;  ///< the game it opens
        const char* icon;
        bool unlocked = false;
        bool weakTopics = false;  ///< the question round, not a mini-game
    };
    struct Row {
        std::shared_ptr<Button> button;
        std::shared_ptr<Text> label;
    };
    void buildRow(std::size_t i);
    void select(std::size_t i);
    void setRowsEnabled(bool on);

    std::array<Entry, 4> entries_;
    std::array<Row, 4> rows_;
    bool selected_ = false;  // one choice opens one game
};

}  // namespace oxyra::appdata::practice
