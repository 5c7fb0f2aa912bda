#pragma once
#include <cstdint>

namespace oxyra {

/// A colour with components from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1;

    static constexpr Color fromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {r / 255.0f, g / 255.0f, b / 255.0f};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace oxyra
