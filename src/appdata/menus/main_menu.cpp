/*
 * Builds the five-row hub of the app and sends the user to the chosen scene. entries_ and rows_
 * are matched by index: create() fills the first, buildRow() the second, and a row's button and
 * label both lead to select(). The selected_ flag lets one choice through, and is released only if
 * the scene change is refused. The scoreboard row depends on a saved game, which setRowsEnabled()
 * respects whenever it switches rows back on.
 */
#include "appdata/menus/main_menu.hpp"

#include "appdata/common/answer_log.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/keys.hpp"
#include "appdata/menus/terms_prompt.hpp"

namespace oxyra::appdata::menus {

float MainMenu::titleSize(const AppContext& ctx) {
    const std::string& l = ctx.globals.LANGUAGE;
    if (l == "german" || l == "french" || l == "italian" || l == "portuguese" || l == "chinese") return 16;
    if (l == "english") return 18;
    return ctx.app.fonts.sizes.titlebarTitle;
}

void MainMenu::create(const Params& params) {
    using S = etc::config::AppConfig::Scenes;
    // The order sets each row's place on screen, and index 2 must stay the scoreboard, because
    // create() and setRowsEnabled() address it by number. The first member also names the icon
    // file.
    entries_ = {{{"play", "Play", S::questionInterim},
                 {"practice", "Practice", S::practice},
                 {"scoreboard", "Scoreboard", S::scoreboard},
                 {"course", "Course Material", S::courseMaterial},
                 {"video", "Watch Video", S::videos}}};
    const bool animate = param<bool>(params, "doTransitions", true);
    helper::addBg(ctx, view(), 255);
    for (std::size_t i = 0; i < entries_.size(); ++i) buildRow(i, entries_[i], animate);
    // Without a saved game there is no scoreboard to show.
    scoreboardAvailable_ = ctx.file_io.hasData(ctx.app.files.scores);
    if (!scoreboardAvailable_) {
        Row& r = rows_[2];
        // The button and the label take taps separately, so both have to be switched off.
        r.button->setEnabled(false);
        r.buttonGroup->alpha = 0.4f;
        r.label->alpha = 0.4f;
        r.labelTaps = false;
    }
    auto& navigationBar = *ctx.globals.navigationBar;
    if (animate)
        navigationBar.update({.doTopSlide = true});
    else
        navigationBar.update({.init = true});
    // The footer stays for the whole run, so it is added once.
    if (!ctx.globals.hasLoaded) {
        ctx.globals.hasLoaded = true;
        if (animate)
            helper::addFooter(ctx, &view(), true, 180 * 5);
        else
            helper::addFooter(ctx, &view());
    }
    checkTermsOfUse(ctx, lifetime());
}

void MainMenu::buildRow(std::size_t i, const Entry& e, bool animate) {
    Display& d = rt().display;
    const std::string& device = ctx.globals.DEVICE;
    const float size = helper::isTall(ctx) ? 85 : 67;
    const float labelLeft = device == "iphone5" ? 110 : device == "ipad" ? 100 : 90;
    const float buttonLeft = device == "ipad" ? 20 : 10;
    // Rows are 10 units apart: with a size of 85 each starts 95 below the one before, the first 10
    // below the navigation bar.
    const float top = ctx.globals.navigationBar->height() + 10 + static_cast<float>(i) * (size + 10);
    const float cy = top + size / 2;
    const int position = static_cast<int>(i) + 1;
    Row& r = rows_[i];

    r.buttonGroup = d.newGroup(&view());
    const std::string folder = "images/menus/main_menu/buttons/" + device + "/";
    r.button = rt().widgets.newButton(r.buttonGroup.get(),
                                      {.defaultFile = folder + "button_bg.png",
                                       .overFile = folder + "button_bg_select.png",
                                       .width = size,
                                       .height = size,
                                       .onRelease = [this, i](const TouchEvent&) { select(i); }});
    r.button->id = std::to_string(position);
    // Within the group x is relative and y is the final screen height. Only the group's x is set
    // later, which moves button and icon together.
    r.button->x = size / 2, r.button->y = cy;
    auto icon =
        d.newImage(r.buttonGroup.get(), std::string("images/common/icons/") + e.name + ".png", 44, 44);
    icon->x = size / 2, icon->y = cy;
    r.buttonGroup->x = buttonLeft;

    const auto& fonts = ctx.app.fonts;
    r.label =
        d.newText(&view(), {helper::L(ctx, e.label), fonts.imagoBoo, fonts.sizes.title, 0, TextAlign::Left},
                  ctx.app.colours.black.color());
    r.label->id = std::to_string(position);
    r.label->anchorX = 0;
    r.label->x = labelLeft, r.label->y = cy;
    // The label stays tappable as an object, so the row's own flag decides; when it is off the
    // handler returns false and selects nothing.
    r.label->onTap([this, i](const TapEvent&) {
        if (!rows_[i].labelTaps) return false;
        select(i);
        return true;
    });

    // Without animation the row is already visible at its final place.
    if (!animate) return;
    r.buttonGroup->isVisible = false;
    r.label->isVisible = false;
    // Rows appear one after another, the first after 150 ms and the fifth after 750 ms. Each stays
    // hidden until its turn, so it is not seen at its final place before it slides in.
    after(150.0 * position, [this, i, labelLeft] {
        Row& row = rows_[i];
        row.buttonGroup->isVisible = true;
        row.label->isVisible = true;
        // The button's left edge starts 150 units beyond the left screen edge.
        tweenFrom(row.buttonGroup, {.x = -150.0f}, {.time = 400, .easing = Easing::OutQuad});
        // The label's x already holds its final value; it starts more than a screen width to the
        // right and slides back to it, taking longer than the button.
        tweenFrom(row.label, {.x = labelLeft + ctx.globals.W + 250},
                  {.time = 750, .easing = Easing::OutQuad});
    });
}

void MainMenu::setRowsEnabled(bool on) {
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        // Row 2 comes back only if a saved game was found, so re-enabling the menu after a refused
        // scene change cannot open an absent scoreboard.
        const bool usable = on && (k != 2 || scoreboardAvailable_);
        rows_[k].button->setEnabled(usable);
        rows_[k].labelTaps = usable;
    }
}

void MainMenu::select(std::size_t i) {
    // Set before anything else happens, so a second tap on any row cannot start another scene
    // change or another new game.
    if (selected_) return;
    selected_ = true;
    setRowsEnabled(false);
    // The name is a C string; wrapping the literal in std::string compares the characters rather
    // than the pointers.
    if (entries_[i].name == std::string("play")) {
        ctx.gamestate.set(keys::currRound, 1);
        answer_log::clear(ctx);  // a new game: the last one's answers are not reviewed with it
    }
    if (!rt().scenes.gotoScene(entries_[i].target,
                               {ctx.app.transitions.scenes.default_,
                                ctx.app.transitions.duration.sceneDefault, Params::object()})) {
        // Nothing else is on its way: the menu must stay usable.
        ctx.log("Main menu: cannot open " + entries_[i].target);
        selected_ = false;
        setRowsEnabled(true);
    }
}

void MainMenu::aboutToEnter(const Params&) { ctx.globals.navigationBar->fadeTitle(); }

BarState MainMenu::bar() const {
    return {
        .title = ctx.app.titles.mainMenu, .titleSize = titleSize(ctx), .corner = BarState::Corner::Settings};
}

void MainMenu::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

void MainMenu::destroyed() {
    // A row's button is null if create() never ran.
    for (auto& r : rows_)
        if (r.button) r.button->removeSelf();
}

}  // namespace oxyra::appdata::menus
