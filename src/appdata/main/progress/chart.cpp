/*
 * Turns game times and scores into points inside a box and draws them as a chart made of
 * rectangles and text. chartPoints does the arithmetic without touching the display; drawChart
 * lays down the quarter grid with its percentages, then the pass line, the segments, the dots and
 * the date labels. Grid and points use the same formula for the height of a percentage, written
 * out in several places, so a change to one must be made in the others too.
 */
#include "appdata/main/progress/chart.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "appdata/common/game_records.hpp"
#include "platform/system/clock.hpp"

namespace oxyra::appdata::progress {

namespace {
constexpr float kLabelSize = 11;
constexpr float kDot = 6;
constexpr float kLine = 2;

/// "05/03/2024": the app's date form, as on the certificate.
std::string dateText(std::int64_t seconds) { return Clock::formatLocal(seconds, "%d/%m/%Y"); }

/// A horizontal rule across the box at a percentage.
void rule(AppContext& ctx, Group& parent, const ChartBox& box, double level, float thickness, Color colour) {
    // y grows downwards, so 100 lies on the box's top and 0 on its bottom: with top 50 and height
    // 200, level 75 gives y = 100.
    const float y = box.top + box.height * static_cast<float>(1 - level / 100);
    auto r = ctx.rt.display.newRect(&parent, box.left, y, box.width, thickness, colour);
    r->anchorX = 0;
}

/// A segment from a to b: a rectangle as long as the distance, turned about its middle.
void segment(AppContext& ctx, Group& parent, ChartPoint a, ChartPoint b, Color colour) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    // Two games at the same spot leave nothing to join.
    if (length <= 0) return;
    auto r = ctx.rt.display.newRect(&parent, (a.x + b.x) / 2, (a.y + b.y) / 2, length, kLine, colour);
    // atan2 gives radians, rotation takes degrees: dx 30 and dy 40 make a length of 50 turned by
    // about 53.1 degrees.
    r->rotation = static_cast<float>(std::atan2(dy, dx) * 180 / std::numbers::pi);
}

std::shared_ptr<Text> label(AppContext& ctx, Group& parent, const std::string& text, TextAlign align) {
    auto t = ctx.rt.display.newText(&parent, {text, ctx.app.fonts.imagoBoo, kLabelSize, 0, align},
                                    ctx.app.colours.black.color());
    return t;
}
}  // namespace

// With a maximum of six stars this is 400 / 6, about 66.7; the 4.0 keeps the division from being
// an integer one.
double passLevel() { return 4.0 * 100 / game_records::maxGameStars(); }

std::vector<ChartPoint> chartPoints(const ChartBox& box, const std::vector<std::int64_t>& seconds,
                                    const std::vector<int>& scores) {
    std::vector<ChartPoint> out;
    // Lists of different lengths are cut to the shorter, so each index below is valid in both.
    const std::size_t n = std::min(seconds.size(), scores.size());
    if (n == 0) return out;
    const auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.begin() + static_cast<long>(n));
    const double span = static_cast<double>(*hi - *lo);
    for (std::size_t i = 0; i < n; ++i) {
        double along = 0.5;  // one game, or all at one time: the middle
        // Times 100, 130 and 200 give 0, 0.3 and 1. Three games at the very same second are placed
        // by index instead, at 0, 0.5 and 1, which also avoids dividing by a zero span. A single
        // game keeps 0.5.
        if (span > 0)
            along = static_cast<double>(seconds[i] - *lo) / span;
        else if (n > 1)
            along = static_cast<double>(i) / static_cast<double>(n - 1);
        const double score = std::clamp(scores[i], 0, 100);
        out.push_back({box.left + box.width * static_cast<float>(along),
                       box.top + box.height * static_cast<float>(1 - score / 100)});
    }
    return out;
}

float drawChart(AppContext& ctx, Group& parent, const ChartBox& box, const std::vector<std::int64_t>& seconds,
                const std::vector<int>& scores) {
    const auto& colours = ctx.app.colours;
    for (int level = 0; level <= 100; level += 25) {
        rule(ctx, parent, box, level, 1, colours.grey.color());
        auto t = label(ctx, parent, std::to_string(level) + "%", TextAlign::Right);
        t->anchorX = 1;
        t->x = box.left - 4, t->y = box.top + box.height * static_cast<float>(1 - level / 100.0);
    }
    rule(ctx, parent, box, passLevel(), kLine, colours.blue.color());

    const std::vector<ChartPoint> points = chartPoints(box, seconds, scores);
    for (std::size_t i = 1; i < points.size(); ++i)
        segment(ctx, parent, points[i - 1], points[i], colours.red.color());
    if (points.size() <= kMostDots)
        for (const ChartPoint& p : points)
            ctx.rt.display.newRect(&parent, p.x, p.y, kDot, kDot, colours.red.color());

    // The first and the last date under the axis ends, the one date in the middle.
    const float labelsY = box.top + box.height + 12;
    if (!seconds.empty()) {
        const auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.end());
        // Compared as text too: games at different hours of one day get a single label, though
        // their points still spread over the whole width.
        if (*lo == *hi || dateText(*lo) == dateText(*hi)) {
            auto t = label(ctx, parent, dateText(*lo), TextAlign::Center);
            t->x = box.left + box.width / 2, t->y = labelsY;
        } else {
            auto first = label(ctx, parent, dateText(*lo), TextAlign::Left);
            first->anchorX = 0, first->x = box.left, first->y = labelsY;
            auto last = label(ctx, parent, dateText(*hi), TextAlign::Right);
            last->anchorX = 1, last->x = box.left + box.width, last->y = labelsY;
        }
    }
    return labelsY + kLabelSize;
}

}  // namespace oxyra::appdata::progress
