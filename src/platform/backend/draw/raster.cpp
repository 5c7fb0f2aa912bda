#include "platform/backend/draw/raster.hpp"

#include <algorithm>
#include <cmath>

namespace oxyra::raster {
namespace {

inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

/// Source over destination, both premultiplied ARGB.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    const std::uint32_t k = 255 - sa;
    // Red and blue in one go, then alpha and green.
    const std::uint32_t rb = (d & 0x00FF00FFu) * k + 0x00800080u;
    const std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    const std::uint32_t rbd = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    const std::uint32_t agd = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return s + (rbd | agd);
}

inline std::uint32_t modulate(std::uint32_t p, const Modulation& m) {
    const std::uint32_t a = mul255(p >> 24, m.a);
    const std::uint32_t r = mul255(mul255((p >> 16) & 255, m.r), m.a);
    const std::uint32_t g = mul255(mul255((p >> 8) & 255, m.g), m.a);
    const std::uint32_t b = mul255(mul255(p & 255, m.b), m.a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

/// The range of x (as [lo, hi)) where lo <= a + k * x < hi.
void solve(double a, double k, double lo, double hi, double& xLo, double& xHi) {
    if (std::fabs(k) < 1e-12) {
        if (a < lo || a >= hi) xLo = 1, xHi = 0;  // empty
        return;
    }
    double x1 = (lo - a) / k, x2 = (hi - a) / k;
    if (k < 0) std::swap(x1, x2);
    xLo = std::max(xLo, x1);
    xHi = std::min(xHi, x2);
}

/// Calls span(y, x0, x1, u, v, du, dv) for each row of pixels whose centres
/// fall inside the box [0,w]x[0,h] mapped by m; u, v are the box coordinates
/// of pixel x0's centre.
template <class Span>
void scan(const Target& t, const Affine& m, float w, float h, Span&& span) {
    Affine inv;
    if (w <= 0 || h <= 0 || !m.inverse(inv)) return;
    Bounds b;
    for (Point p : {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}}) b.add(m.apply(p));
    const int cx0 = std::max(0, t.clip.x), cy0 = std::max(0, t.clip.y);
    const int cx1 = std::min(t.width, t.clip.x + t.clip.w), cy1 = std::min(t.height, t.clip.y + t.clip.h);
    const int y0 = std::max(cy0, static_cast<int>(std::floor(b.yMin)));
    const int y1 = std::min(cy1, static_cast<int>(std::ceil(b.yMax)));
    const double du = inv.a, dv = inv.b;  // per pixel step in x
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        // Box coordinates of the centre of pixel 0 of this row.
        const double u0 = inv.a * 0.5 + inv.c * yc + inv.tx;
        const double v0 = inv.b * 0.5 + inv.d * yc + inv.ty;
        double lo = cx0, hi = cx1;
        solve(u0, du, 0, w, lo, hi);
        solve(v0, dv, 0, h, lo, hi);
        const int x0 = std::max(cx0, static_cast<int>(std::ceil(lo - 1e-9)));
        const int x1 = std::min(cx1, static_cast<int>(std::ceil(hi - 1e-9)));
        if (x0 >= x1) continue;
        span(y, x0, x1, u0 + du * x0, v0 + dv * x0, du, dv);
    }
}

}  // namespace

void fill(Target& t, const Affine& m, float w, float h, Modulation c) {
    if (c.a == 0) return;
    const std::uint32_t p = (static_cast<std::uint32_t>(c.a) << 24) | (mul255(c.r, c.a) << 16) |
                            (mul255(c.g, c.a) << 8) | mul255(c.b, c.a);
    scan(t, m, w, h, [&](int y, int x0, int x1, double, double, double, double) {
        std::uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
        if (c.a == 255) {
            std::fill(row + x0, row + x1, p);
        } else {
            for (int x = x0; x < x1; ++x) row[x] = over(p, row[x]);
        }
    });
}

void blit(Target& t, const Source& s, const Affine& m, float w, float h, Modulation mod) {
    if (mod.a == 0 || s.width <= 0 || s.height <= 0) return;
    const double sx = s.width / static_cast<double>(w), sy = s.height / static_cast<double>(h);
    const bool plain = mod.none();
    const int maxX = s.width - 1, maxY = s.height - 1;
    scan(t, m, w, h, [&](int y, int x0, int x1, double u, double v, double du, double dv) {
        std::uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
        // Texel coordinates in 16.16 fixed point, stepped per pixel.
        auto fixed = [](double d) { return static_cast<std::int64_t>(std::llround(d * 65536.0)); };
        std::int64_t tu = fixed(u * sx), tv = fixed(v * sy);
        const std::int64_t dtu = fixed(du * sx), dtv = fixed(dv * sy);
        for (int x = x0; x < x1; ++x, tu += dtu, tv += dtv) {
            const int ix = std::clamp(static_cast<int>(tu >> 16), 0, maxX);
            const int iy = std::clamp(static_cast<int>(tv >> 16), 0, maxY);
            std::uint32_t p = s.pixels[static_cast<std::ptrdiff_t>(iy) * s.pitch + ix];
            if (!plain) p = modulate(p, mod);
            row[x] = over(p, row[x]);
        }
    });
}

SDL_Surface* premultiplied(SDL_Surface* src) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            if (a == 255) continue;
            row[x] = (a << 24) | (mul255((p >> 16) & 255, a) << 16) | (mul255((p >> 8) & 255, a) << 8) |
                     mul255(p & 255, a);
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

void unpremultiply(SDL_Surface* s) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            if (a == 255 || a == 0) continue;
            auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
            row[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
    }
    SDL_UnlockSurface(s);
}

}  // namespace oxyra::raster
