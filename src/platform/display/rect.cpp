/*
 * Fills the rectangle with its fill and tint multiplied per component, unless it is hidden or its
 * combined alpha is zero.
 */
#include "platform/display/rect.hpp"

#include "platform/display/painter.hpp"

namespace oxyra {

void Rect::draw(Painter& painter, const Affine& toPixels, float parentAlpha) {
    const float a = parentAlpha * alpha;
    if (!isVisible || a <= 0) return;
    const Color c{fill.r * tint.r, fill.g * tint.g, fill.b * tint.b};
    painter.fillBox(toPixels * localTransform() * boxTransform(), w_, h_, c, a);
}

}  // namespace oxyra
