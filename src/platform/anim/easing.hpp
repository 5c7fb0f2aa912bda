/*
 * Maps linear progress to a curved one with stateless polynomials.
 */
#pragma once

namespace oxyra {

enum class Easing { Linear, InQuad, OutQuad, InOutQuad };

/// Progress 0..1 mapped through the easing curve (0 -> 0, 1 -> 1).
constexpr float ease(Easing e, float t) {
    switch (e) {
        case Easing::Linear:
            return t;
        case Easing::InQuad:
            return t * t;
        case Easing::OutQuad:
            return t * (2 - t);
        // The two halves meet at t = 0.5, where both formulas give 0.5.
        case Easing::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

}  // namespace oxyra
