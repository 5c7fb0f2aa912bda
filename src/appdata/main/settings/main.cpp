/*
 * Lists the languages of ctx.settings.mainMenu and switches the app to the one tapped. create()
 * builds the list, onEntered() starts listening for its row events, and rowSelected() turns a row
 * number back into an entry, stores its key and leaves for the main menu. The rows must keep the
 * order of mainMenu, since a row is known only by its position.
 */
#include "appdata/main/settings/main.hpp"

#include "appdata/common/events.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::settings {

void SettingsScene::create(const Params&) {
    helper::addBg(ctx, view(), 255);
    std::vector<ListRecord> records;
    for (const auto& e : ctx.settings.mainMenu) {
        ListRecord r{e.label, std::nullopt};
        if (e.colour) r.colour = e.colour->color();
        records.push_back(r);
    }
    list_ = std::make_unique<ListView>(ctx, view(), records);
    // A white band under the footer logos.
    auto band = rt().display.newRect(&view(), 0, ctx.globals.H - 40, ctx.globals.W, 40, Color{1, 1, 1});
    band->anchorX = band->anchorY = 0;
}

BarState SettingsScene::bar() const {
    return {.title = ctx.app.titles.settings, .backTarget = AppConfig::Scenes::mainMenu};
}

void SettingsScene::onEntered(const Params&) {
    listen(events::rowSelected, [this](const events::RowSelected& e) { rowSelected(e.rowId); });
    // Once a row is accepted, further row events are ignored until the scene is entered again.
    selectionGuard_ = false;
}

void SettingsScene::rowSelected(int rowId) {
    if (selectionGuard_) return;
    // Row ids count from 1: with nine entries, 1 to 9 pass and row 3 reads index 2.
    if (rowId < 1 || rowId > static_cast<int>(ctx.settings.mainMenu.size())) return;
    selectionGuard_ = true;
    const std::string key = ctx.settings.mainMenu[static_cast<std::size_t>(rowId - 1)].key;
    // A fresh record: members an older file had are dropped.
    // Unsaved, the language still changes for this run.
    if (!ctx.file_io.saveData(ctx.app.files.settings, {{"language", key}}))
        ctx.log(appdata::FileIO::saveFailed(ctx.app.files.settings));
    ctx.globals.LANGUAGE = key;
    // Called for every choice, so that leaving Chinese turns the preference off again.
    rt().text->preferChineseHan(key == "chinese");
    ctx.log("Language set to " + key);
    // With doTransitions false the menu shows its rows at once instead of sliding them in.
    rt().scenes.gotoScene(AppConfig::Scenes::mainMenu, {ctx.app.transitions.scenes.back,
                                                        ctx.app.transitions.duration.sceneBack,
                                                        {{"doTransitions", false}}});
    ctx.globals.navigationBar->removeBackBtn();
}

void SettingsScene::destroyed() {
    if (list_) list_->destroy();
}

}  // namespace oxyra::appdata::settings
