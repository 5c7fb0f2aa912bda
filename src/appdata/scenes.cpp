// Every scene of the app, by identifier.
#include "app/oxyra_app.hpp"
#include "appdata/main/settings/main.hpp"
#include "appdata/menus/main_menu.hpp"

namespace oxyra {

namespace {
template <class S>
void add(appdata::AppContext& ctx, const std::string& id) {
    ctx.rt.scenes.registerScene(id, [&ctx] { return std::make_unique<S>(ctx); });
}
}  // namespace

void registerScenes(appdata::AppContext& ctx) {
    const auto& s = ctx.app.scenes;
    add<appdata::menus::MainMenu>(ctx, s.mainMenu);
    add<appdata::settings::SettingsScene>(ctx, s.settings);
}

}  // namespace oxyra
