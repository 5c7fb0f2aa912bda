#pragma once
// The "Time's up!" banner of the question scene: a red band across the
// question card that stays while the cards turn to the next question, so
// that a question running out of time is seen and not only missed.
#include "appdata/app_context.hpp"

namespace oxyra::appdata::questions {

/// A hidden banner centred on (cx, cy), `width` wide, in `parent`.
GroupPtr newTimeUpBanner(AppContext& ctx, Group& parent, float cx, float cy, float width);

}  // namespace oxyra::appdata::questions
