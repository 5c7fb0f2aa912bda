#pragma once
// The main menu, "appdata.menus.main_menu": the hub of the app, five entries
// (play, practice, scoreboard, course material, videos).
#include <array>

#include "appdata/common/app_scene.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::appdata::menus {

class MainMenu : public AppScene {
public:
    using AppScene::AppScene;

    void create(const Params& params) override;
    void aboutToEnter(const Params&) override;
    void entered(const Params&) override;
    void exiting() override;
    void destroyed() override;

    /// The title size by language: 16, 18 (English) or the bar's 20.
    static float titleSize(const AppContext& ctx);

private:
    struct Entry {
        const char* name;
        const char* label;
        std::string target;
    };
    struct Row {
        std::shared_ptr<Button> button;
        GroupPtr buttonGroup;  // the button with its icon
        std::shared_ptr<Text> label;
        bool labelTaps = true;
    };
    void buildRow(std::size_t i, const Entry& e, bool animate);
    void select(std::size_t i);

    std::array<Entry, 5> entries_;
    std::array<Row, 5> rows_;
    bool selected_ = false;
};

}  // namespace oxyra::appdata::menus
