#pragma once
// Within the browser backend: showing the window's pixels on the page's canvas.
#include <vector>

#include "platform/display/damage.hpp"

struct SDL_Surface;

namespace oxyra::web {

/// Copies the rectangles of `screen` (32-bit, red in the lowest byte, as SDL
/// gives a browser window) onto the page's canvas. SDL's own update copies
/// and uploads the whole canvas each frame: on a phone's 1170 x 2532 canvas
/// that alone is most of a frame.
void putRects(const SDL_Surface& screen, const std::vector<PixelRect>& rects);

/// Notes the frames drawn so far as Module.oxyraFramesDrawn (the page's
/// benchmarks count them beside the display's frames).
void noteFramesDrawn(long long frames);

}  // namespace oxyra::web
