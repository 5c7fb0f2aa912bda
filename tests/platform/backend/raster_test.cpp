// The rasteriser's pictures and boxes against pixels worked out one by one:
// nearest texel, modulation, then premultiplied source-over, each product
// rounded to the nearest of 255 steps. The transforms are exact (whole-pixel
// moves, a scale of 2, quarter turns and mirrors), so every pixel is known;
// the widths run from 1 to 9 so that spans of every length are drawn.
#include "platform/backend/draw/raster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace oxyra {
namespace {

using Pixels = std::vector<std::uint32_t>;

std::uint32_t mul(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint32_t>(std::lround(x * y / 255.0)); }
std::uint32_t channel(std::uint32_t p, int shift) { return (p >> shift) & 255; }

/// A premultiplied ARGB pixel from straight parts.
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (mul(r, a) << 16) | (mul(g, a) << 8) | mul(b, a);
}

std::uint32_t overRef(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t k = 255 - (s >> 24);
    std::uint32_t out = 0;
    for (int shift : {24, 16, 8, 0}) out |= (channel(s, shift) + mul(channel(d, shift), k)) << shift;
    return out;
}

std::uint32_t modulateRef(std::uint32_t p, raster::Modulation m) {
    const std::uint32_t a = mul(channel(p, 24), m.a);
    return (a << 24) | (mul(mul(channel(p, 16), m.r), m.a) << 16) | (mul(mul(channel(p, 8), m.g), m.a) << 8) |
           mul(mul(channel(p, 0), m.b), m.a);
}

/// Texels of every kind: clear, opaque and translucent.
Pixels source(int w, int h) {
    Pixels s;
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t a = i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : static_cast<std::uint32_t>(40 + 13 * i % 200);
        s.push_back(argb(a, (70 * i) & 255, (110 * i + 30) & 255, (20 * i + 200) & 255));
    }
    return s;
}

/// A target with opaque and translucent pixels (an off-screen picture has both).
Pixels background(int w, int h) {
    Pixels t;
    for (int i = 0; i < w * h; ++i) t.push_back(argb(i % 4 == 0 ? 128 : 255, (i * 37) & 255, (i * 91) & 255, 60));
    return t;
}

/// How a transform maps the box: texel (u, v) of the pixel (x, y), or none.
struct Shape {
    const char* name;
    Affine m;
    bool (*texel)(int x, int y, int w, int h, int& u, int& v);
};

constexpr int kX = 3, kY = 2;  // where the box's origin lands

const Shape kShapes[] = {
    {"upright", Affine::translate(kX, kY),
     [](int x, int y, int w, int h, int& u, int& v) {
         u = x - kX, v = y - kY;
         return u >= 0 && u < w && v >= 0 && v < h;
     }},
    {"doubled", Affine::translate(kX, kY) * Affine::scale(2, 2),
     [](int x, int y, int w, int h, int& u, int& v) {
         if (x < kX || y < kY) return false;
         u = (x - kX) / 2, v = (y - kY) / 2;
         return u < w && v < h;
     }},
    {"quarter turn", Affine{0, 1, -1, 0, kX + 10, kY},
     [](int x, int y, int w, int h, int& u, int& v) {
         u = y - kY, v = kX + 10 - x - 1;
         return u >= 0 && u < w && v >= 0 && v < h;
     }},
    {"mirrored", Affine{-1, 0, 0, 1, kX + 10, kY},
     [](int x, int y, int w, int h, int& u, int& v) {
         u = kX + 10 - x - 1, v = y - kY;
         return u >= 0 && u < w && v >= 0 && v < h;
     }},
};

const raster::Modulation kModulations[] = {
    {255, 255, 255, 255}, {255, 255, 255, 128}, {200, 100, 50, 255}, {200, 100, 50, 77}, {255, 255, 255, 0}};

constexpr int kW = 32, kH = 24;
const SDL_Rect kClips[] = {{0, 0, kW, kH}, {5, 3, 4, 7}};

TEST(Raster, PicturesMatchPixelByPixel) {
    for (const Shape& shape : kShapes)
        for (int sw = 1; sw <= 9; ++sw)
            for (const raster::Modulation& mod : kModulations)
                for (const SDL_Rect& clip : kClips) {
                    const int sh = 3;
                    const Pixels src = source(sw, sh);
                    Pixels got = background(kW, kH);
                    const Pixels before = got;
                    raster::Target t{got.data(), kW, kH, kW, clip};
                    raster::blit(t, raster::Source{src.data(), sw, sh, sw}, shape.m, static_cast<float>(sw),
                                 static_cast<float>(sh), mod);
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x) {
                            std::uint32_t want = before[y * kW + x];
                            int u = 0, v = 0;
                            const bool inClip =
                                x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
                            if (inClip && mod.a > 0 && shape.texel(x, y, sw, sh, u, v))
                                want = overRef(modulateRef(src[v * sw + u], mod), want);
                            ASSERT_EQ(got[y * kW + x], want)
                                << shape.name << ", " << sw << " texels wide, modulation " << int(mod.r) << ","
                                << int(mod.g) << "," << int(mod.b) << "," << int(mod.a) << ", clip " << clip.w
                                << ", at " << x << "," << y;
                        }
                }
}

TEST(Raster, BoxesMatchPixelByPixel) {
    for (const Shape& shape : kShapes)
        for (int bw = 1; bw <= 9; ++bw)
            for (const raster::Modulation& colour :
                 {raster::Modulation{200, 100, 50, 255}, raster::Modulation{200, 100, 50, 100},
                  raster::Modulation{0, 0, 0, 0}}) {
                Pixels got = background(kW, kH);
                const Pixels before = got;
                raster::Target t{got.data(), kW, kH, kW, kClips[0]};
                raster::fill(t, shape.m, static_cast<float>(bw), 3, colour);
                const std::uint32_t p = argb(colour.a, colour.r, colour.g, colour.b);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        int u = 0, v = 0;  // the box's unit cell, as a picture's texel
                        const bool inside = shape.texel(x, y, bw, 3, u, v);
                        const std::uint32_t want =
                            inside && colour.a > 0 ? overRef(p, before[y * kW + x]) : before[y * kW + x];
                        ASSERT_EQ(got[y * kW + x], want)
                            << shape.name << ", " << bw << " wide, alpha " << int(colour.a) << ", at " << x << "," << y;
                    }
            }
}

}  // namespace
}  // namespace oxyra
