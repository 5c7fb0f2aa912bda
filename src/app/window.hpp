#pragma once
#include <functional>

#include "app/oxyra_app.hpp"

namespace oxyra {

/// Oxyra in a desktop window (see platform/backend/sdl/window.hpp); returns
/// the exit code once the window closes and the app is taken apart.
/// `shown`, when set, is called with the runtime after each frame is shown;
/// false closes the window (start-up measurements stop at the frame they time).
int runWindow(AppOptions opt, std::function<bool(const Runtime&)> shown = {});

}  // namespace oxyra
