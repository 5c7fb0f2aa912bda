/*
 * Fills a scene with the score chart and, under it, one row for each topic share. create loads the
 * history once, feeds the times and scores to drawChart and the shares to buildTopic, and carries
 * a running y down the screen: the bottom that the chart returns is where the rows start. The
 * height of the rows is settled first, because the chart is given the room they leave.
 */
#include "appdata/main/progress/main.hpp"

#include <algorithm>
#include <cmath>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/one_line_text.hpp"
#include "appdata/main/progress/chart.hpp"

namespace oxyra::appdata::progress {

namespace {
constexpr float kMargin = 10;
constexpr float kAxisRoom = 34;  // the percentages left of the chart
constexpr float kFooterRoom = 40;
constexpr float kTopicSize = 14;
constexpr float kShareRoom = 46;  // the share's percentage at the right of a topic row
}  // namespace

std::string topicKey(const std::string& topic) { return "appdata.topic." + topic; }

void ProgressScene::create(const Params&) {
    helper::addBg(ctx, view(), 255);
    const std::vector<history::GameEntry> games = history::load(ctx);
    games_ = games.size();
    topics_ = history::recentShares(games);

    std::vector<std::int64_t> seconds;
    std::vector<int> scores;
    // Both lists grow together, so one index means the same game in each, as chartPoints expects.
    for (const auto& g : games) seconds.push_back(g.seconds()), scores.push_back(g.score);

    // Rows are 24 units high on an iPhone that is not tall, and 28 on everything else.
    const float tall = helper::isIphone(ctx) && !helper::isTall(ctx) ? 0 : 1;
    const float rowH = 24 + 4 * tall;
    const float topicsH = rowH * static_cast<float>(topics_.size());
    const float top = ctx.globals.navigationBar->height() + 16;
    // The chart takes what the topic rows leave, and never less than a readable height.
    const float chartH = std::max(110.0f, ctx.globals.H - top - 30 - topicsH - kFooterRoom - 10);
    // At W = 320 the box runs from x = 44 to x = 306, which is also where the percentages of the
    // topic rows end.
    const ChartBox box{kMargin + kAxisRoom, top, ctx.globals.W - 2 * kMargin - kAxisRoom - 4, chartH};
    float y = drawChart(ctx, view(), box, seconds, scores) + 10;
    for (const auto& t : topics_) {
        buildTopic(t, y, rowH);
        y += rowH;
    }
}

void ProgressScene::buildTopic(const history::TopicShare& t, float top, float rowH) {
    Display& d = rt().display;
    const auto& fonts = ctx.app.fonts;
    const float W = ctx.globals.W;
    // Each share is rounded by itself (0.125 shows as 13%), so the rows need not add up to 100%.
    const int pc = static_cast<int>(std::lround(t.share() * 100));
    // The share as a pale band behind the name, as long as the share of the name's room.
    const float room = W - 2 * kMargin - kShareRoom - 8;
    // At W = 320 the room is 246 units, so a share of 0.5 draws a band 123 units long.
    auto band = d.newRect(&view(), kMargin, top + 2, room * static_cast<float>(t.share()), rowH - 4,
                          ctx.app.colours.yellow.color());
    band->anchorX = band->anchorY = 0;
    const auto engine = d.textEngine();
    // Measures in the font the name is drawn in below; with another font the fitted size would not
    // hold.
    const auto measure = [&](const std::string& s, float size) {
        return engine->measure({.text = s, .font = fonts.imagoBoo, .size = size}).width;
    };
    const auto fit = fitOnOneLine(helper::L(ctx, topicKey(t.topic)), room, kTopicSize, 11, measure);
    auto name = d.newText(&view(), {fit.text, fonts.imagoBoo, fit.size, 0, TextAlign::Left},
                          ctx.app.colours.black.color());
    name->anchorX = 0;
    name->x = kMargin + 4, name->y = top + rowH / 2;
    auto share =
        d.newText(&view(), {std::to_string(pc) + "%", fonts.imagoMed, kTopicSize, 0, TextAlign::Right},
                  ctx.app.colours.black.color());
    share->anchorX = 1;
    share->x = W - kMargin - 4, share->y = top + rowH / 2;
}

BarState ProgressScene::bar() const {
    return {.title = "Progress", .backTarget = etc::config::AppConfig::Scenes::scoreboard};
}

void ProgressScene::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

}  // namespace oxyra::appdata::progress
