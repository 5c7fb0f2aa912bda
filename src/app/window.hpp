#pragma once
#include "app/oxyra_app.hpp"

namespace oxyra {

/// The desktop: a resizable window, the mouse as the finger, the keyboard and
/// mouse (or a real motion sensor) as the accelerometer. Returns the exit code.
int runWindow(AppOptions opt);

}  // namespace oxyra
