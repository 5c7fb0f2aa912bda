#pragma once
// The language settings, "appdata.main.settings.main": pick one of the nine
// interface languages; it is saved, takes effect at once, and the main menu
// is rebuilt in it.
#include "appdata/common/app_scene.hpp"
#include "appdata/common/list_view.hpp"

namespace oxyra::appdata::settings {

class SettingsScene : public AppScene {
public:
    explicit SettingsScene(AppContext& context) : AppScene(context, AppConfig::Scenes::settings) {}

    void create(const Params&) override;
    void destroyed() override;

protected:
    [[nodiscard]] BarState bar() const override;
    void onEntered(const Params&) override;

private:
    using AppConfig = etc::config::AppConfig;
    void rowSelected(int rowId);

    std::unique_ptr<ListView> list_;
    bool selectionGuard_ = false;
};

}  // namespace oxyra::appdata::settings
