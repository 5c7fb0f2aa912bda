#pragma once
// The terms-of-use prompt: the last step of every main-menu build. On the
// first launch of an installation (no terms.json that gives a value) it saves
// terms.json, before the user answers, and then asks the user to accept the
// terms, offering to read them: "View Terms" opens the last entry of the
// catalogue's main list in the page viewer, whose back button returns to the
// main menu. The alert's texts are the same in every language.
#include "appdata/app_context.hpp"
#include "platform/scene/lifetime.hpp"

namespace oxyra::appdata::menus {

/// Runs the check for the main menu whose lifetime is `menu`.
void checkTermsOfUse(AppContext& ctx, Lifetime& menu);

}  // namespace oxyra::appdata::menus
