#pragma once
// Within the browser backend: what wakes the paused frame loop.
namespace oxyra::web {

/// Wakes the frame loop if it sleeps (main_loop.cpp): for what reaches the
/// app past the page's input events (typed text, a download, a pack).
void wakeLoop();

}  // namespace oxyra::web
