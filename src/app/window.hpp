#pragma once
#include "app/oxyra_app.hpp"

namespace oxyra {

/// Oxyra in a desktop window (see platform/backend/sdl/window.hpp). Once the
/// window closes and the scenes are gone, ends the process with the exit code
/// when mayEndWithoutTeardown() (app/process_end.hpp); returns it otherwise.
/// `frameLimit` > 0 closes it after that many drawn frames (start-up measurements).
int runWindow(AppOptions opt, int frameLimit = 0);

}  // namespace oxyra
