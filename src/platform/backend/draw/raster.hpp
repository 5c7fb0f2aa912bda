#pragma once
// A small software rasteriser for the headless canvas: boxes and pictures
// under any affine transform, drawn straight into 32-bit pixels with
// nearest-texel sampling and source-over blending. SDL's own software
// renderer handles rotated textured triangles several times slower.
//
// Pixels are ARGB8888 with premultiplied alpha (an opaque target, such as the
// screen, is the same either way).
#include <SDL.h>

#include <cstdint>

#include "platform/display/affine.hpp"

namespace oxyra::raster {

struct Target {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  ///< in pixels
    SDL_Rect clip{0, 0, 0, 0};
};

struct Source {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  ///< in pixels
};

/// A colour multiplier and opacity, 0..255 each.
struct Modulation {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    [[nodiscard]] bool none() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

/// Fills the box [0,w]x[0,h] mapped by `m` with a straight (not premultiplied) colour.
void fill(Target& t, const Affine& m, float w, float h, Modulation colour);
/// Draws the source stretched over the box [0,w]x[0,h] mapped by `m`.
void blit(Target& t, const Source& s, const Affine& m, float w, float h, Modulation mod);

/// Converts a surface to premultiplied ARGB8888 (a new surface the caller frees).
SDL_Surface* premultiplied(SDL_Surface* src);
/// Premultiplies an ARGB8888 surface in place and returns it.
SDL_Surface* premultiplyInPlace(SDL_Surface* s);
/// Premultiplied ARGB8888 back to straight alpha, in place.
void unpremultiply(SDL_Surface* s);

}  // namespace oxyra::raster
