#pragma once
#include "app/oxyra_app.hpp"

namespace oxyra {

/// Oxyra in a desktop window (see platform/backend/sdl/window.hpp). Returns the exit code.
int runWindow(AppOptions opt);

}  // namespace oxyra
