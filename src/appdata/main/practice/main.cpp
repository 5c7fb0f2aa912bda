/*
 * Builds a scene of four rows, each with an image button, an icon and a text label, and opens the
 * scene of the row the user picks. create fills the entry table, sets the unlocked flags from the
 * quiz records and the history, and only then builds the rows, since buildRow reads those flags to
 * choose the icon, the text and the handlers. A release on the button and a tap on the label both
 * lead to select, which lets one choice through and hands the target scene its parameters.
 * destroyed takes back the handlers that point at this scene.
 */
#include "appdata/main/practice/main.hpp"

#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/history.hpp"

namespace oxyra::appdata::practice {

namespace {
constexpr float kButtonSize = 67, kIconSize = 44, kGap = 10;
constexpr float kLockedAlpha = 0.3f;
constexpr const char* kPlayIcon = "images/common/icons/play.png";
constexpr const char* kLockedIcon = "images/common/icons/locked.png";
}  // namespace

float PracticeMenu::titleSize(const AppContext& ctx) {
    return ctx.globals.LANGUAGE == "italian" ? 16 : ctx.app.fonts.sizes.titlebarTitle;
}

void PracticeMenu::create(const Params&) {
    using S = etc::config::AppConfig::Scenes;
    entries_ = {{{"Sample Taking", S::minigameSample, kPlayIcon},
                 {"Sample Mixing", S::minigameMixing, kPlayIcon},
                 {"Hospital Maze!", S::minigameMaze, kPlayIcon},
                 {"Weak Topics", S::questions, kPlayIcon, false, true}}};
    // Read on every visit: the quiz may have unlocked a game since the last one.
    const std::vector<bool> unlocked = game_records::unlockedMinigames(ctx);
    // Bounded by both sizes: a mini-game past the end of the list stays locked, and a fourth flag
    // would be overwritten by the history check below.
    for (std::size_t i = 0; i < unlocked.size() && i < entries_.size(); ++i)
        entries_[i].unlocked = unlocked[i];
    entries_[3].unlocked = !history::load(ctx).empty();
    helper::addBg(ctx, view(), 255);
    for (std::size_t i = 0; i < entries_.size(); ++i) buildRow(i);
}

void PracticeMenu::buildRow(std::size_t i) {
    Display& d = rt().display;
    const Entry& e = entries_[i];
    // Rows are 77 units apart (67 + 10), so the third (i = 2) starts 164 units below the bar's
    // height.
    const float top =
        ctx.globals.navigationBar->height() + kGap + static_cast<float>(i) * (kButtonSize + kGap);
    const float cx = kGap + kButtonSize / 2, cy = top + kButtonSize / 2;
    const int position = static_cast<int>(i) + 1;
    Row& r = rows_[i];

    r.button = rt().widgets.newButton(&view(), {.defaultFile = "images/practice/buttons/button_bg.png",
                                                .overFile = "images/practice/buttons/button_bg_select.png",
                                                .width = kButtonSize,
                                                .height = kButtonSize,
                                                .onRelease = [this, i](const TouchEvent&) { select(i); }});
    r.button->id = std::to_string(position);
    r.button->x = cx, r.button->y = cy;
    auto icon = d.newImage(&view(), e.unlocked ? e.icon : kLockedIcon, kIconSize, kIconSize);
    icon->x = cx, icon->y = cy;

    const auto& fonts = ctx.app.fonts;
    const float labelLeft = kGap + kButtonSize + kGap;
    // Wrapped to the screen, so that a long translation stays readable.
    const float labelWidth = ctx.globals.W - labelLeft - kGap;
    // A locked mini-game shows "Locked" in place of its name; the weak topics row keeps its own
    // name even while locked.
    r.label = d.newText(&view(),
                        {helper::L(ctx, e.unlocked || e.weakTopics ? e.label : "Locked"), fonts.imagoBoo,
                         fonts.sizes.title - 1, labelWidth, TextAlign::Left},
                        ctx.app.colours.black.color());
    r.label->id = std::to_string(position);
    r.label->anchorX = 0;
    r.label->x = labelLeft, r.label->y = cy;

    if (!e.unlocked) {
        // The button's pictures, not the lock over them, are darkened.
        for (const auto& c : r.button->children()) c->tint = Color{0, 0, 0};
        r.button->alpha = kLockedAlpha;
        r.button->setEnabled(false);
        return;
    }
    // Only unlocked rows get this far, so a locked label has no tap handler.
    r.label->onTap([this, i](const TapEvent&) {
        select(i);
        return true;
    });
}

// Locked rows stay disabled even when on is true, so re-enabling after a failed scene change opens
// nothing new.
void PracticeMenu::setRowsEnabled(bool on) {
    for (std::size_t k = 0; k < rows_.size(); ++k) rows_[k].button->setEnabled(on && entries_[k].unlocked);
}

void PracticeMenu::select(std::size_t i) {
    // Disabling the buttons does not reach the labels, so selected_ is what stops a second tap on
    // a label while the scene changes.
    if (selected_ || !entries_[i].unlocked) return;
    selected_ = true;
    setRowsEnabled(false);
    const std::string& target = entries_[i].nextScene;
    Params params = {{"practiceMode", true}, {"practiceScene", target}};
    if (entries_[i].weakTopics) params["weakTopics"] = true;
    if (!rt().scenes.gotoScene(target, {ctx.app.transitions.scenes.default_,
                                        ctx.app.transitions.duration.sceneDefault, std::move(params)})) {
        // Nothing else is on its way: the menu must stay usable.
        ctx.log("Practice menu: cannot open " + target);
        selected_ = false;
        setRowsEnabled(true);
    }
}

BarState PracticeMenu::bar() const {
    return {.title = ctx.app.titles.practice,
            .titleSize = titleSize(ctx),
            .backTarget = etc::config::AppConfig::Scenes::mainMenu};
}

void PracticeMenu::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

// The button's and the label's handlers capture this, so they must not outlive the scene. The null
// checks cover rows that were never built.
void PracticeMenu::destroyed() {
    for (auto& r : rows_) {
        if (r.button) r.button->removeSelf();
        if (r.label) r.label->onTap(nullptr);
    }
}

}  // namespace oxyra::appdata::practice
