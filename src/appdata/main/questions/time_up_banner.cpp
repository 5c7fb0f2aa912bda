/*
 * Builds the band that announces a time-up, a red bar with centred text in a group of its own, and
 * hands it back hidden; the caller shows and hides it through the group.
 */
#include "appdata/main/questions/time_up_banner.hpp"

#include "appdata/common/helper.hpp"

namespace oxyra::appdata::questions {

namespace {
constexpr float kHeight = 44;
/// The text keeps clear of the band's ends in the longer languages.
constexpr float kTextMargin = 10;
}  // namespace

GroupPtr newTimeUpBanner(AppContext& ctx, Group& parent, float cx, float cy, float width) {
    Display& d = ctx.rt.display;
    const auto& fonts = ctx.app.fonts;
    GroupPtr banner = d.newGroup(&parent);
    banner->x = cx, banner->y = cy;
    d.newRect(banner.get(), 0, 0, width, kHeight, ctx.app.colours.red.color());
    // The text wraps within the band less both margins: 280 for a width of 300.
    d.newText(banner.get(),
              {helper::L(ctx, "Time's up!"), fonts.imagoBoo, fonts.sizes.title, width - 2 * kTextMargin,
               TextAlign::Center},
              ctx.app.colours.white.color());
    banner->isVisible = false;
    return banner;
}

}  // namespace oxyra::appdata::questions
