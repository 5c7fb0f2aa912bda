// Every scene of the app, by identifier.
#include "appdata/scenes.hpp"

#include "appdata/main/settings/main.hpp"
#include "appdata/menus/main_menu.hpp"

namespace oxyra::appdata {

namespace {
template <class S>
void add(AppContext& ctx, const std::string& id) {
    ctx.rt.scenes.registerScene(id, [&ctx] { return std::make_unique<S>(ctx); });
}
}  // namespace

void registerScenes(AppContext& ctx) {
    const auto& s = ctx.app.scenes;
    add<menus::MainMenu>(ctx, s.mainMenu);
    add<settings::SettingsScene>(ctx, s.settings);
}

}  // namespace oxyra::appdata
