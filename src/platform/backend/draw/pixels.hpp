#pragma once
// Uploaded pixels of a picture or a text: a texture of the SDL renderer (a
// window drawing through one), or a premultiplied surface that the canvas's
// own rasteriser reads. A plain value: whoever caches it frees it.
#include <SDL.h>

#include <cstddef>

namespace oxyra {

struct Pixels {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;
    explicit operator bool() const { return texture || surface; }

    /// The memory the pixels take, in bytes; 0 for none.
    [[nodiscard]] std::size_t bytes() const {
        if (surface) return static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h);
        Uint32 format = 0;
        int w = 0, h = 0;
        if (!texture || SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0) return 0;
        return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * SDL_BYTESPERPIXEL(format);
    }
    /// Frees the pixels; empty afterwards.
    void release() {
        if (texture) SDL_DestroyTexture(texture);
        if (surface) SDL_FreeSurface(surface);
        texture = nullptr;
        surface = nullptr;
    }
};

}  // namespace oxyra
