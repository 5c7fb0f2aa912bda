/*
 * Draws the saved scoreboard as rows of a place badge, time, percentage and stars. create walks
 * the entries in the order readScoreboard gives them, numbers them from 1 and hands buildRow the
 * middle line of each row. It also notes whether there is any history, which bar later uses to
 * decide on the Progress link.
 */
#include "appdata/main/scoreboard/main.hpp"

#include <cmath>
#include <cstdio>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/history.hpp"
#include "appdata/common/star_row.hpp"

namespace oxyra::appdata::scoreboard {

namespace {
constexpr float kLeft = 10, kGap = 10;
/// The first row's top stands this far below the bar: on the tall phone's
/// taller rows a fixed middle would put it against the bar's dark foot line.
constexpr float kBelowBar = 10;
constexpr float kStar = 12;

/// A percentage as it was saved: whole numbers without a fraction.
std::string numberText(double v) {
    char buf[32];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

void ScoreboardScene::create(const Params&) {
    helper::addBg(ctx, view(), 255);
    const float rowH = helper::isTall(ctx) ? 42 : 33;
    const float spacing = rowH + (helper::isTall(ctx) ? 5 : 4);
    // Rows are placed by their middle, hence the half row. With rows 33 high the first middle is
    // 26.5 below the bar and the next one 37 further down.
    float middle = ctx.globals.navigationBar->height() + kBelowBar + rowH / 2;
    hasHistory_ = !history::load(ctx).empty();
    int place = 1;
    for (const auto& e : game_records::readScoreboard(ctx)) {
        buildRow(place++, e, middle);
        middle += spacing;
    }
}

// The group's y is the row's middle line, so the parts inside need only an x, counted from the
// group's left edge.
void ScoreboardScene::buildRow(int place, const game_records::ScoreEntry& e, float middle) {
    Display& d = rt().display;
    const std::string& device = ctx.globals.DEVICE;
    const bool tall = helper::isTall(ctx), ipad = helper::isIpad(ctx);
    const float badge = tall ? 42 : 33;
    const float cellW = ipad ? 90 : tall ? 75 : 78, cellH = badge;
    const auto& fonts = ctx.app.fonts;

    GroupPtr row = d.newGroup(&view());
    row->x = kLeft, row->y = middle;
    rows_.push_back(row);

    auto pos = d.newImage(row.get(), "images/scoreboard/" + device + "/pos_bg.png", badge, badge);
    pos->x = badge / 2;
    auto number =
        d.newText(row.get(), {std::to_string(place), fonts.imagoBoo, fonts.sizes.title, 0, TextAlign::Center},
                  ctx.app.colours.white.color());
    number->x = badge / 2;

    float left = badge + kGap;
    // Each call draws one cell background, moves left past it and returns the cell's centre, so
    // the order of the calls is the order of the columns. With a badge of 33 and cells 78 wide the
    // centres are 82, 170 and 258.
    auto cell = [&] {
        auto c = d.newImage(row.get(), "images/scoreboard/" + device + "/score_bg.png", cellW, cellH);
        c->x = left + cellW / 2;
        left += cellW + kGap;
        return c->x;
    };
    auto cellText = [&](float x, const std::string& text) {
        auto t = d.newText(row.get(), {text, fonts.imagoBoo, fonts.sizes.scoreboard, 0, TextAlign::Center},
                           ctx.app.colours.black.color());
        t->x = x;
    };
    // cell() is an argument, so it runs before the body of cellText: the background is made first
    // and the text lies over it.
    cellText(cell(), e.time);
    cellText(cell(), numberText(e.score) + "%");
    // Six places, one for each step of the three mini-games; each star starts
    // 0.8 of a star after the one before, so they overlap a little.
    const float starsAt = cell();
    star_row::build(ctx, *row, e.stars, game_records::maxGameStars(),
                    {.size = kStar, .step = kStar * 0.8f, .x = starsAt, .y = 0, .centred = true});
}

BarState ScoreboardScene::bar() const {
    // The Italian title has its own fixed size of 16; other languages take the common title size.
    const float size = ctx.globals.LANGUAGE == "italian" ? 16 : ctx.app.fonts.sizes.titlebarTitle;
    BarState b{
        .title = ctx.app.titles.scoreboard, .titleSize = size, .backTarget = AppConfig::Scenes::mainMenu};
    // Without any history the bar gets no link, so the progress scene is not offered with nothing
    // to show.
    if (hasHistory_)
        b.link = BarLink{"Progress", [this] {
                             return ctx.rt.scenes.gotoScene(AppConfig::Scenes::progress,
                                                            {ctx.app.transitions.scenes.default_,
                                                             ctx.app.transitions.duration.sceneDefault});
                         }};
    return b;
}

void ScoreboardScene::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

}  // namespace oxyra::appdata::scoreboard
