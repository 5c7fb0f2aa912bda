#include "platform/display/text.hpp"

#include <SDL.h>

#include "platform/display/canvas.hpp"

namespace oxyra {

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

Text::Text(std::shared_ptr<TextEngine> engine, TextStyle style, Color color)
    : color(color), engine_(std::move(engine)), style_(std::move(style)) {
    relayout();
}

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

void Text::draw(Canvas& canvas, const Affine& toPixels, float parentAlpha) {
    const float a = parentAlpha * alpha;
    if (!isVisible || a <= 0 || style_.text.empty()) return;
    const Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b};
    canvas.drawText(toPixels * localTransform() * boxTransform(), metrics_.width, metrics_.height, key_,
                    style_, *engine_, c, a);
}

}  // namespace oxyra
