/*
 * Lays a text out when its style changes, not on each draw: the measured size and cache key are
 * kept and handed to the painter with the current colour and transform.
 */
#include "platform/display/text.hpp"

#include <SDL.h>

#include <string>

#include "platform/display/painter.hpp"

namespace oxyra {

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

std::string textCacheKey(const TextStyle& s) {
    std::string k = std::to_string(static_cast<int>(s.font));
    k += '\x1f';
    k += std::to_string(s.size) + '\x1f' + std::to_string(s.width) + '\x1f';
    k += std::to_string(static_cast<int>(s.align)) + '\x1f';
    // The text goes last, so a separator inside it cannot be mistaken for a field boundary.
    k += s.text;
    return k;
}

Text::Text(std::shared_ptr<TextEngine> engine, TextStyle style, Color colour)
    : color(colour), engine_(std::move(engine)), style_(std::move(style)) {
    relayout();
}

// Must follow every change of style_, or box and key would describe the old text.
void Text::relayout() {
    metrics_ = engine_->measure(style_);
    key_ = textCacheKey(style_);
}

void Text::setText(std::string t) {
    if (t == style_.text) return;
    style_.text = std::move(t);
    relayout();
}

void Text::setStyle(TextStyle s) {
    if (s == style_) return;
    style_ = std::move(s);
    relayout();
}

void Text::draw(Painter& painter, const Affine& toPixels, float parentAlpha) {
    const float a = parentAlpha * alpha;
    if (!isVisible || a <= 0 || style_.text.empty()) return;
    const Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b};
    // Applied right to left: anchor offset, the node's own transform, then the parent's mapping to
    // pixels.
    painter.drawText(toPixels * localTransform() * boxTransform(), metrics_.width, metrics_.height, key_,
                     style_, *engine_, c, a);
}

}  // namespace oxyra
