#pragma once
// The score chart of the Progress view, drawn with plain display nodes: a
// line through the percentage of every game over time (dates on the x axis,
// 0 to 100 % on the y axis), the grid at every quarter, and the pass line.
//
// Games lie at their dates; when they all share one date they are spread
// evenly instead. A line segment is a thin rectangle turned to join its two
// points. Up to kMostDots games also get a dot each; more would only blot
// the line.
#include <cstdint>
#include <vector>

#include "appdata/app_context.hpp"

namespace oxyra::appdata::progress {

struct ChartBox {
    float left = 0, top = 0, width = 0, height = 0;
};

/// The pass line's level: four of the game's six stars, as a percentage.
double passLevel();

/// Where each game's point lies, in content units, for games at `seconds`
/// (oldest first) scoring `scores` (0 to 100).
struct ChartPoint {
    float x = 0, y = 0;
};
std::vector<ChartPoint> chartPoints(const ChartBox& box, const std::vector<std::int64_t>& seconds,
                                    const std::vector<int>& scores);

inline constexpr std::size_t kMostDots = 60;

/// Draws the chart into `parent`; returns the bottom of its date labels.
float drawChart(AppContext& ctx, Group& parent, const ChartBox& box, const std::vector<std::int64_t>& seconds,
                const std::vector<int>& scores);

}  // namespace oxyra::appdata::progress
