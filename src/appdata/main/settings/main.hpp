#pragma once
// The language settings, "appdata.main.settings.main": pick one of the nine
// interface languages; it is saved, takes effect at once, and the main menu
// is rebuilt in it.
#include "appdata/common/app_scene.hpp"
#include "appdata/main/settings/tableview.hpp"

namespace oxyra::appdata::settings {

class SettingsScene : public AppScene {
public:
    using AppScene::AppScene;

    void create(const Params&) override;
    void entered(const Params&) override;
    void exiting() override;
    void destroyed() override;

private:
    void rowSelected(int rowId);

    std::unique_ptr<ListView> list_;
    ScopedHandle rowListener_;
    bool selectionGuard_ = false;
};

}  // namespace oxyra::appdata::settings
