#pragma once
#include "app/oxyra_app.hpp"

namespace oxyra {

/// Oxyra in a desktop window (see platform/backend/sdl/window.hpp). Returns the exit code.
/// `frameLimit` > 0 closes it after that many drawn frames (start-up measurements).
int runWindow(AppOptions opt, int frameLimit = 0);

}  // namespace oxyra
