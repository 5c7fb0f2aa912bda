/*
 * Announces the next question round or mini-game on a coloured band, then moves on by timer. The
 * create method reads the round from the game state and settles the mode, round and text that the
 * band, the bar title and the later choice of scene share. No button is built here, so the timer
 * alone leads on to leave().
 */
#include "appdata/main/questions/interim.hpp"

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/keys.hpp"

namespace oxyra::appdata::questions {

namespace {
using Scenes = etc::config::AppConfig::Scenes;

// A stored value that is not an integer counts as round 1, just as a missing one does.
int roundOf(const AppContext& ctx) {
    const nlohmann::json r = ctx.gamestate.get(keys::currRound, 1);
    return r.is_number_integer() ? r.get<int>() : 1;
}
}  // namespace

std::string Interim::announcement(const AppContext& ctx, bool minigame, int round) {
    std::string text = helper::L(ctx, minigame ? "MINIGAME_X" : "ROUND_X");
    const std::string n = std::to_string(round);
    // The search resumes behind the digits just inserted, so each X is replaced once: "ROUND X"
    // with round 2 becomes "ROUND 2".
    for (std::size_t at = text.find('X'); at != std::string::npos; at = text.find('X', at + n.size()))
        text.replace(at, 1, n);
    return text;
}

void Interim::create(const Params& params) {
    ctx.globals.navigationBar->update({.backBtnVisible = false});
    helper::addBg(ctx, view(), 255);
    // Anything but "Round" announces the mini-game.
    minigame_ = param<std::string>(params, "interimType", "Round") != "Round";
    round_ = roundOf(ctx);
    // The text must be set before buildBand(), which draws text_ as the label.
    text_ = announcement(ctx, minigame_, round_);
    buildBand(round_);
    after(ctx.app.transitions.duration.scenePause, [this] { leave(); });
}

void Interim::buildBand(int round) {
    Display& d = rt().display;
    const float W = ctx.globals.W, H = ctx.globals.H;
    const float size = helper::isTall(ctx) ? 85 : 67;
    auto band = d.newRect(&view(), 10, H / 2, W - 20, size, ctx.app.colours.yellow.color());
    // With the anchor at the left edge, x = 10 is where the band starts; the square badge fills
    // its left end. At size 67 the badge is centred at 43.5 and the label starts at 87.
    band->anchorX = 0;
    const std::string folder = "images/questions/" + ctx.globals.DEVICE + "/buttons/answer.png";
    auto badge = d.newImage(&view(), folder, size, size);
    badge->x = 10 + size / 2, badge->y = H / 2;
    auto icon = d.newImage(&view(), "images/common/icons/round-" + std::to_string(round) + ".png", 44, 44);
    icon->x = badge->x, icon->y = H / 2;
    const auto& fonts = ctx.app.fonts;
    auto label = d.newText(&view(), {text_, fonts.imagoBoo, fonts.sizes.title, 0, TextAlign::Left},
                           ctx.app.colours.black.color());
    label->anchorX = 0;
    label->x = 10 + size + 10, label->y = H / 2;
}

void Interim::leave() {
    std::string next = Scenes::questions;
    if (minigame_) {
        // Rounds 1 and 2 have their own mini-games; any other number leads to the maze.
        next = round_ == 1   ? Scenes::minigameSample
               : round_ == 2 ? Scenes::minigameMixing
                             : Scenes::minigameMaze;
    }
    if (rt().scenes.gotoScene(next, {ctx.app.transitions.scenes.default_,
                                     ctx.app.transitions.duration.sceneDefault, Params::object()}))
        return;
    // The interim offers no way out, so a next scene that cannot be shown
    // must not leave the player stuck on it.
    ctx.log("Interim: cannot open " + next);
    rt().scenes.gotoScene(Scenes::mainMenu, {ctx.app.transitions.scenes.back,
                                             ctx.app.transitions.duration.sceneBack,
                                             {{"doTransitions", false}}});
}

void Interim::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

}  // namespace oxyra::appdata::questions
