#include "platform/backend/draw/raster.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// Every channel (alpha too) times k / 255, rounded as mul255 does.
inline std::uint32_t scaleAll(std::uint32_t p, std::uint32_t k) {
    const std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    const std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    return (((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu) | ((ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u);
}

/// How texels are modulated before they are laid over the target. Most
/// pictures are untinted and most texts carry their colour in the texels, so
/// the common cases skip the per-channel multiplies.
enum class Kind { Plain, Alpha, Colour };

Kind kindOf(const Modulation& m) {
    if (m.none()) return Kind::Plain;
    return m.r == 255 && m.g == 255 && m.b == 255 ? Kind::Alpha : Kind::Colour;
}

/// Pixels gathered from a picture before they are blended, at most this many at a time.
constexpr int kChunk = 256;

template <Kind K>
inline std::uint32_t modulated(std::uint32_t p, const Modulation& m) {
    if constexpr (K == Kind::Plain) return p;
    if constexpr (K == Kind::Alpha) return scaleAll(p, m.a);  // the same as modulate() with white
    return modulate(p, m);
}

#if defined(__SSE2__)
/// mul255 in each 16-bit lane. The products stay below 65536, so the lanes never carry.
inline __m128i mul255x8(__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

/// Two premultiplied pixels (widened to 16-bit lanes) over two target pixels.
/// The same arithmetic as over(): its early returns give the same values.
inline __m128i over2(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(s, mul255x8(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
}

template <Kind K>
void overSpanOf(std::uint32_t* dst, const std::uint32_t* src, int n, const Modulation& m) {
    const __m128i zero = _mm_setzero_si128();
    // Per lane (b, g, r, a as ARGB8888 lies in memory): the colour, then the opacity.
    const __m128i colour = _mm_setr_epi16(m.b, m.g, m.r, 255, m.b, m.g, m.r, 255);
    const __m128i alpha = _mm_set1_epi16(m.a);
    auto mod = [&](__m128i s) {
        if constexpr (K == Kind::Colour) s = mul255x8(s, colour);
        if constexpr (K != Kind::Plain) s = mul255x8(s, alpha);
        return s;
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if constexpr (K == Kind::Plain) {
            // Wholly opaque or wholly clear texels need no arithmetic.
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(255)));
            if (opaque == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                continue;
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xFFFF) continue;
        }
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(out);
        const __m128i lo = over2(mod(_mm_unpacklo_epi8(s, zero)), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = over2(mod(_mm_unpackhi_epi8(s, zero)), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) dst[i] = over(modulated<K>(src[i], m), dst[i]);
}
#else
template <Kind K>
void overSpanOf(std::uint32_t* dst, const std::uint32_t* src, int n, const Modulation& m) {
    for (int i = 0; i < n; ++i) dst[i] = over(modulated<K>(src[i], m), dst[i]);
}
#endif

/// Lays n texels, modulated, over n target pixels.
void overSpan(std::uint32_t* dst, const std::uint32_t* src, int n, const Modulation& m, Kind k) {
    switch (k) {
        case Kind::Plain:
            return overSpanOf<Kind::Plain>(dst, src, n, m);
        case Kind::Alpha:
            return overSpanOf<Kind::Alpha>(dst, src, n, m);
        case Kind::Colour:
            return overSpanOf<Kind::Colour>(dst, src, n, m);
    }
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

/// Calls span(y, x0, x1, xs, u, v, du, dv) for each row of pixels whose
/// centres fall inside the box [0,w]x[0,h] mapped by m and inside the clip;
/// xs is where the row would start on the target without the clip, and u, v
/// are the box coordinates of pixel xs's centre. Stepping from xs, never from
/// the clip's edge, gives every pixel the same texel whatever the clip: a part
/// of the screen redrawn alone matches the whole screen drawn.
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
        double lo = 0, hi = t.width;
        solve(u0, du, 0, w, lo, hi);
        solve(v0, dv, 0, h, lo, hi);
        const int xs = static_cast<int>(std::ceil(lo - 1e-9));
        const int x0 = std::max(cx0, xs);
        const int x1 = std::min(cx1, static_cast<int>(std::ceil(hi - 1e-9)));
        if (x0 >= x1) continue;
        span(y, x0, x1, xs, u0 + du * xs, v0 + dv * xs, du, dv);
    }
}

}  // namespace

void fill(Target& t, const Affine& m, float w, float h, Modulation c) {
    if (c.a == 0) return;
    const std::uint32_t p = (static_cast<std::uint32_t>(c.a) << 24) | (mul255(c.r, c.a) << 16) |
                            (mul255(c.g, c.a) << 8) | mul255(c.b, c.a);
    scan(t, m, w, h, [&](int y, int x0, int x1, int, double, double, double, double) {
        std::uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
        if (c.a == 255) {
            std::fill(row + x0, row + x1, p);
            return;
        }
        std::uint32_t buf[kChunk];
        std::fill(buf, buf + std::min(kChunk, x1 - x0), p);
        for (int x = x0; x < x1; x += kChunk) overSpan(row + x, buf, std::min(kChunk, x1 - x), Modulation{}, Kind::Plain);
    });
}

void blit(Target& t, const Source& s, const Affine& m, float w, float h, Modulation mod) {
    if (mod.a == 0 || s.width <= 0 || s.height <= 0) return;
    const double sx = s.width / static_cast<double>(w), sy = s.height / static_cast<double>(h);
    const Kind kind = kindOf(mod);
    const int maxX = s.width - 1, maxY = s.height - 1;
    scan(t, m, w, h, [&](int y, int x0, int x1, int xs, double u, double v, double du, double dv) {
        std::uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x0;
        // Texel coordinates in 16.16 fixed point, stepped per pixel from xs.
        auto fixed = [](double d) { return static_cast<std::int64_t>(std::llround(d * 65536.0)); };
        const std::int64_t dtu = fixed(du * sx), dtv = fixed(dv * sy);
        std::int64_t tu = fixed(u * sx) + dtu * (x0 - xs), tv = fixed(v * sy) + dtv * (x0 - xs);
        const int n = x1 - x0;
        if (dtv == 0) {
            // An upright picture: the whole span reads one row of texels.
            const std::uint32_t* texels =
                s.pixels + static_cast<std::ptrdiff_t>(std::clamp(static_cast<int>(tv >> 16), 0, maxY)) * s.pitch;
            const int first = static_cast<int>(tu >> 16);
            if (dtu == 65536 && first >= 0 && first + n - 1 <= maxX)  // drawn at its own size
                return overSpan(row, texels + first, n, mod, kind);
            for (int done = 0; done < n; done += kChunk) {
                const int k = std::min(kChunk, n - done);
                std::uint32_t buf[kChunk];
                for (int i = 0; i < k; ++i, tu += dtu) buf[i] = texels[std::clamp(static_cast<int>(tu >> 16), 0, maxX)];
                overSpan(row + done, buf, k, mod, kind);
            }
            return;
        }
        for (int done = 0; done < n; done += kChunk) {
            const int k = std::min(kChunk, n - done);
            std::uint32_t buf[kChunk];
            for (int i = 0; i < k; ++i, tu += dtu, tv += dtv) {
                const int ix = std::clamp(static_cast<int>(tu >> 16), 0, maxX);
                const int iy = std::clamp(static_cast<int>(tv >> 16), 0, maxY);
                buf[i] = s.pixels[static_cast<std::ptrdiff_t>(iy) * s.pitch + ix];
            }
            overSpan(row + done, buf, k, mod, kind);
        }
    });
}

SDL_Surface* premultiplied(SDL_Surface* src) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    return s ? premultiplyInPlace(s) : nullptr;
}

SDL_Surface* premultiplyInPlace(SDL_Surface* s) {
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
