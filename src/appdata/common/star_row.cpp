/*
 * Turns a score into a list of star states, then draws one group per state at a fixed step.
 */
#include "appdata/common/star_row.hpp"

#include <algorithm>
#include <cmath>

namespace oxyra::appdata::star_row {

std::vector<Star> stars(double score, int places) {
    places = std::max(places, 0);
    // NaN and infinity count as 0; casting NaN to int further down would be undefined.
    if (!std::isfinite(score)) score = 0;
    // With 4 places, 2.7 gives 5 halves: two full stars, one half, one faded.
    const double halves = std::clamp(std::floor(score * 2), 0.0, 2.0 * places);
    const int full = static_cast<int>(halves) / 2;
    const bool half = static_cast<int>(halves) % 2 == 1;
    std::vector<Star> out(static_cast<std::size_t>(places), Star::Faded);
    std::fill_n(out.begin(), full, Star::Full);
    // An odd count is below 2 * places, so full is a valid index here.
    if (half) out[static_cast<std::size_t>(full)] = Star::Half;
    return out;
}

float width(int places, const Options& o) {
    // Without this check, 0 places would give size - step.
    if (places <= 0) return 0;
    return o.step * static_cast<float>(places - 1) + o.size;
}

GroupPtr build(AppContext& ctx, Group& parent, double score, int places, const Options& o) {
    Display& d = ctx.rt.display;
    GroupPtr row = d.newGroup(&parent);
    row->x = o.centred ? o.x - width(places, o) / 2 : o.x;
    row->y = o.y;
    float left = 0;
    for (Star s : stars(score, places)) {
        GroupPtr place = d.newGroup(row.get());
        place->x = left + o.size / 2;
        auto star = d.newImage(place.get(), kStarImage, o.size, o.size);
        if (s != Star::Full) star->alpha = kFadedAlpha;
        if (s == Star::Half) d.newImage(place.get(), kHalfStarImage, o.size, o.size);
        left += o.step;
    }
    return row;
}

}  // namespace oxyra::appdata::star_row
