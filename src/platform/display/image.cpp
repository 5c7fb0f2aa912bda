/*
 * Draws a picture through the painter with its group's alpha multiplied in; a hidden or fully
 * transparent one makes no painter call.
 */
#include "platform/display/image.hpp"

#include "platform/display/painter.hpp"

namespace oxyra {

void Image::draw(Painter& painter, const Affine& toPixels, float parentAlpha) {
    const float a = parentAlpha * alpha;
    if (!isVisible || a <= 0) return;
    painter.drawImage(toPixels * localTransform() * boxTransform(), w_, h_, path_, base_, tint, a,
                      placeholder ? Unreadable::Placeholder : Unreadable::Nothing);
}

}  // namespace oxyra
