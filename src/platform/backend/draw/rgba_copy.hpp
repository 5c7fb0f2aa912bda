#pragma once
// Pixels as a web page's canvas takes them (ImageData: the bytes red, green,
// blue, alpha), made from the rasteriser's frame.
#include <cstdint>

#include "platform/display/damage.hpp"

namespace oxyra::raster {

/// Copies the rectangle `r` of `from` (words 0xAARRGGBB, as the rasteriser
/// draws: in memory blue, green, red, alpha) into the same rectangle of `to`
/// as the bytes red, green, blue, 255: opaque, since the frame covers the
/// whole screen and a canvas blends what is not opaque with the page. Pitches
/// are in words; `r` lies inside both.
void copyOpaqueRgba(const std::uint32_t* from, int fromPitch, std::uint32_t* to, int toPitch,
                    const PixelRect& r);

}  // namespace oxyra::raster
