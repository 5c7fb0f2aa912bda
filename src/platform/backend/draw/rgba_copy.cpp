#include "platform/backend/draw/rgba_copy.hpp"

#include <bit>
#include <cstddef>

namespace oxyra::raster {

namespace {

/// 0xAARRGGBB to the word whose bytes in memory are R, G, B, 255.
constexpr std::uint32_t opaqueRgba(std::uint32_t p) {
    static_assert(std::endian::native == std::endian::little);
    return 0xff000000u | ((p & 0xff) << 16) | (p & 0xff00) | ((p >> 16) & 0xff);
}

}  // namespace

void copyOpaqueRgba(const std::uint32_t* from, int fromPitch, std::uint32_t* to, int toPitch,
                    const PixelRect& r) {
    for (int y = r.y0; y < r.y1; ++y) {
        const std::uint32_t* in = from + static_cast<std::ptrdiff_t>(y) * fromPitch;
        std::uint32_t* out = to + static_cast<std::ptrdiff_t>(y) * toPitch;
        for (int x = r.x0; x < r.x1; ++x) out[x] = opaqueRgba(in[x]);
    }
}

}  // namespace oxyra::raster
