#include "platform/display/image.hpp"

#include "platform/display/canvas.hpp"

namespace oxyra {

void Image::draw(Canvas& canvas, const Affine& toPixels, float parentAlpha) {
    const float a = parentAlpha * alpha;
    if (!isVisible || a <= 0) return;
    canvas.drawImage(toPixels * localTransform() * boxTransform(), w_, h_, path_, base_, tint, a);
}

}  // namespace oxyra
