#pragma once
// The star row of a mini-game score: full stars, then one half star over a
// faded star when the score has a half, then faded stars up to the places.
// The results, the overall results, the scoreboard and the certificate each
// draw it at their own star size and spacing.
#include <vector>

#include "appdata/app_context.hpp"

namespace oxyra::appdata::star_row {

enum class Star { Full, Half, Faded };

/// Faded stars (and the star under a half star) are drawn at this opacity.
inline constexpr float kFadedAlpha = 0.15f;
inline constexpr const char* kStarImage = "images/common/icons/star.png";
inline constexpr const char* kHalfStarImage = "images/common/icons/halfstar.png";

/// The stars of `score` out of `places`, left to right: always `places` of
/// them. The score is taken in whole and half stars (rounded down to a half)
/// and kept within 0 and `places`.
std::vector<Star> stars(double score, int places);

struct Options {
    float size = 44;  ///< width and height of one star
    float step = 49;  ///< from one star's left edge to the next one's (size + gap)
    float x = 0;      ///< the row's left edge, or its middle when `centred`
    float y = 0;      ///< the row's vertical middle
    bool centred = false;
};

/// The row as a group in `parent`: its stars lie in that group from left to
/// right, each a group holding one picture (or two for the half star).
GroupPtr build(AppContext& ctx, Group& parent, double score, int places, const Options& options);

/// The width the row takes: (places - 1) steps and one star.
float width(int places, const Options& options);

}  // namespace oxyra::appdata::star_row
