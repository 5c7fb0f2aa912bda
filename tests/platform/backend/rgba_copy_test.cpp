// The browser's canvas takes the bytes red, green, blue, alpha: a frame's
// rectangle converted from the rasteriser's words lands byte for byte there,
// opaque, and nothing outside it is touched.
#include "platform/backend/draw/rgba_copy.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace oxyra {
namespace {

TEST(RgbaCopy, ARectangleBecomesOpaqueRgbaBytesAndTheRestIsKept) {
    constexpr int kW = 5, kH = 4, kFromPitch = 6, kToPitch = 7;  // pitches wider than the rows
    std::vector<std::uint32_t> from(kFromPitch * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)  // 0xAARRGGBB, alpha varied: the canvas must not see it
            from[y * kFromPitch + x] = (static_cast<std::uint32_t>(x * 60) << 24) | (0x10u + x) << 16 |
                                       (0x20u + y) << 8 | (0x30u + x + y);
    constexpr std::uint32_t kUntouched = 0xA5A5A5A5;
    std::vector<std::uint32_t> to(kToPitch * kH, kUntouched);

    const PixelRect r{1, 1, 4, 3};
    raster::copyOpaqueRgba(from.data(), kFromPitch, to.data(), kToPitch, r);

    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kToPitch; ++x) {
            std::array<std::uint8_t, 4> bytes{};
            std::memcpy(bytes.data(), &to[y * kToPitch + x], 4);
            SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
                const std::array<std::uint8_t, 4> want{static_cast<std::uint8_t>(0x10 + x),
                                                       static_cast<std::uint8_t>(0x20 + y),
                                                       static_cast<std::uint8_t>(0x30 + x + y), 255};
                EXPECT_EQ(bytes, want);
            } else {
                EXPECT_EQ(to[y * kToPitch + x], kUntouched);
            }
        }
}

}  // namespace
}  // namespace oxyra
