#include "platform/backend/web/canvas_pixels.hpp"

#include <SDL.h>
#include <emscripten.h>

// clang-format off
// One ImageData as large as the canvas, kept: each rectangle's rows are copied
// into it from the module's memory, made opaque, and put on the canvas alone
// (putImageData with a dirty rectangle).
EM_JS(void, oxyra_put_rect, (const void* pixels, int w, int h, int pitch, int x0, int y0, int x1, int y1), {
    var p = Module.oxyraPixels;
    if (!p || p.canvas !== Module.canvas || p.w !== w || p.h !== h) {
        var ctx = Module.canvas.getContext("2d");
        var image = ctx.createImageData(w, h);
        p = Module.oxyraPixels = { canvas: Module.canvas, ctx: ctx, w: w, h: h, image: image,
                                   data32: new Int32Array(image.data.buffer),
                                   data8: new Uint8Array(image.data.buffer) };
    }
    var rowWords = pitch >> 2, width = x1 - x0;
    for (var y = y0; y < y1; ++y) {
        var src = (pixels >> 2) + y * rowWords + x0;
        var dst = y * w + x0;
        p.data32.set(HEAP32.subarray(src, src + width), dst);
        for (var i = dst * 4 + 3, end = (dst + width) * 4; i < end; i += 4) p.data8[i] = 255;
    }
    p.ctx.putImageData(p.image, 0, 0, x0, y0, width, y1 - y0);
});
EM_JS(void, oxyra_note_frames_drawn, (double n), { Module.oxyraFramesDrawn = n; });
// clang-format on

namespace oxyra::web {

void putRects(const SDL_Surface& screen, const std::vector<PixelRect>& rects) {
    const PixelRect all{0, 0, screen.w, screen.h};
    for (const PixelRect& r : rects) {
        const PixelRect in = r.intersected(all);
        if (!in.empty())
            oxyra_put_rect(screen.pixels, screen.w, screen.h, screen.pitch, in.x0, in.y0, in.x1, in.y1);
    }
}

void noteFramesDrawn(long long frames) { oxyra_note_frames_drawn(static_cast<double>(frames)); }

}  // namespace oxyra::web
