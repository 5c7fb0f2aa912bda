#pragma once
// Within the browser backend: showing the window's pixels on the page's canvas.
#include <vector>

#include "platform/display/damage.hpp"

struct SDL_Surface;

namespace oxyra::web {

/// Shows the rectangles of the frame `drawn` (ARGB8888, as the rasteriser
/// draws) on the page's canvas. Each is converted once, made opaque, into
/// `shown` (the window's surface: 32-bit, red in the lowest byte, the byte
/// order of the canvas's ImageData), and put on the canvas from there: the
/// page's ImageData is a view of `shown` in the module's memory, so nothing
/// is copied in JavaScript. SDL's own update copies and uploads the whole
/// canvas each frame: on a phone's canvas that alone is most of a frame.
void putRects(const SDL_Surface& drawn, SDL_Surface& shown, const std::vector<PixelRect>& rects);

/// Notes the frames drawn so far as Module.oxyraFramesDrawn (the page's
/// benchmarks count them beside the display's frames).
void noteFramesDrawn(long long frames);

}  // namespace oxyra::web
