#pragma once
// What the page viewer and the bulk download show and do alike: the loading
// indicator turning in the middle of the content area, and the way back to the
// course-material main menu.
#include <memory>

#include "appdata/app_context.hpp"

namespace oxyra::appdata::course_material {

/// The 69 x 69 loading picture centred on the content area, in `parent`.
std::shared_ptr<Image> newLoadingIndicator(AppContext& ctx, Group& parent);

/// Turns the indicator by 5 degrees every frame for as long as `owner` lives
/// (or until the handle is cancelled).
Handle turnEachFrame(Lifetime& owner, const std::shared_ptr<Image>& indicator);

/// Goes to the course-material main menu with the back transition.
void goToCourseMenu(AppContext& ctx);

}  // namespace oxyra::appdata::course_material
