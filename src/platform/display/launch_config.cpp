/*
 * Scales the content area to a screen, either stretching the axes separately or using the smaller
 * scale for both and centring the result.
 */
#include "platform/display/launch_config.hpp"

#include <algorithm>

namespace oxyra {

Affine contentToPixels(const LaunchConfig& cfg, int pw, int ph) {
    const float sx = static_cast<float>(pw) / cfg.contentWidth;
    const float sy = static_cast<float>(ph) / cfg.contentHeight;
    if (cfg.scaling == Scaling::Stretch) return Affine::scale(sx, sy);
    const float s = std::min(sx, sy);
    // Half the spare pixels go on each side: 320x480 content on 640x1136 gives s = 2, ox = 0 and
    // oy = 88.
    const float ox = (static_cast<float>(pw) - cfg.contentWidth * s) / 2;
    const float oy = (static_cast<float>(ph) - cfg.contentHeight * s) / 2;
    return Affine::translate(ox, oy) * Affine::scale(s, s);
}

float pixelsPerUnit(const LaunchConfig& cfg, int pw, int ph) {
    const float sx = static_cast<float>(pw) / cfg.contentWidth;
    const float sy = static_cast<float>(ph) / cfg.contentHeight;
    // Stretched content takes the denser axis, so no picture is blown up.
    return cfg.scaling == Scaling::Stretch ? std::max(sx, sy) : std::min(sx, sy);
}

}  // namespace oxyra
