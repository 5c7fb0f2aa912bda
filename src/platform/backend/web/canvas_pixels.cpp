#include "platform/backend/web/canvas_pixels.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/backend/draw/rgba_copy.hpp"

// clang-format off
// One ImageData over the window's surface, a view of the module's memory
// (rows of `rowWords` pixels; the canvas is `w` wide), kept: each rectangle is
// put on the canvas alone (putImageData with a dirty rectangle). It is made
// again when the surface or the canvas changes, or the memory grows (the old
// view's buffer is then detached).
EM_JS(void, oxyra_put_rect, (const void* pixels, int rowWords, int h, int x0, int y0, int x1, int y1), {
    var p = Module.oxyraPixels;
    if (!p || p.canvas !== Module.canvas || p.pixels !== pixels || p.rowWords !== rowWords || p.h !== h ||
        p.buffer !== HEAPU8.buffer) {
        var ctx = p && p.canvas === Module.canvas ? p.ctx : Module.canvas.getContext("2d");
        var view = new Uint8ClampedArray(HEAPU8.buffer, pixels, rowWords * h * 4);
        p = Module.oxyraPixels = { canvas: Module.canvas, ctx: ctx, pixels: pixels, rowWords: rowWords, h: h,
                                   buffer: HEAPU8.buffer, image: new ImageData(view, rowWords, h) };
    }
    p.ctx.putImageData(p.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
});
EM_JS(void, oxyra_note_frames_drawn, (double n), { Module.oxyraFramesDrawn = n; });
// clang-format on

namespace oxyra::web {

void putRects(const SDL_Surface& drawn, SDL_Surface& shown, const std::vector<PixelRect>& rects) {
    const PixelRect all{0, 0, std::min(drawn.w, shown.w), std::min(drawn.h, shown.h)};
    const auto* from = static_cast<const std::uint32_t*>(drawn.pixels);
    auto* to = static_cast<std::uint32_t*>(shown.pixels);
    for (const PixelRect& r : rects) {
        const PixelRect in = r.intersected(all);
        if (in.empty()) continue;
        raster::copyOpaqueRgba(from, drawn.pitch / 4, to, shown.pitch / 4, in);
        oxyra_put_rect(shown.pixels, shown.pitch / 4, shown.h, in.x0, in.y0, in.x1, in.y1);
    }
}

void noteFramesDrawn(long long frames) { oxyra_note_frames_drawn(static_cast<double>(frames)); }

}  // namespace oxyra::web
