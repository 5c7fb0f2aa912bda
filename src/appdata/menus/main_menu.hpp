#pragma once
// The main menu, "appdata.menus.main_menu": the hub of the app, five entries
// (play, practice, scoreboard, course material, videos).
#include <array>

#include "appdata/common/app_scene.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::appdata::menus {

class MainMenu : public AppScene {
public:
    explicit MainMenu(AppContext& context) : AppScene(context, etc::config::AppConfig::Scenes::mainMenu) {}

    void create(const Params& params) override;
    void aboutToEnter(const Params&) override;
    void destroyed() override;

    /// The title size by language: 16, 18 (English) or the bar's 20.
    static float titleSize(const AppContext& ctx);

protected:
    [[nodiscard]] BarState bar() const override;
    void onExiting() override;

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
    void setRowsEnabled(bool on);

    std::array<Entry, 5> entries_;
    std::array<Row, 5> rows_;
    bool selected_ = false;
    bool scoreboardAvailable_ = false;
};

}  // namespace oxyra::appdata::menus
