#pragma once
#include <memory>

#include "platform/display/node.hpp"
#include "platform/display/text_engine.hpp"

namespace oxyra {

/// A wrapped UTF-8 text. Its box is the laid-out size: the wrap width (or the
/// widest line without wrapping) by the height of all lines.
class Text : public Node {
public:
    Text(std::shared_ptr<TextEngine> engine, TextStyle style, Color color = {});

    [[nodiscard]] NodeKind kind() const override { return NodeKind::Text; }
    [[nodiscard]] float width() const override { return metrics_.width; }
    [[nodiscard]] float height() const override { return metrics_.height; }
    [[nodiscard]] int lineCount() const { return metrics_.lines; }

    [[nodiscard]] const std::string& text() const { return style_.text; }
    [[nodiscard]] const TextStyle& style() const { return style_; }
    void setText(std::string t);
    void setStyle(TextStyle s);
    /// What determines the laid-out pixels (textCacheKey of the style).
    [[nodiscard]] const std::string& cacheKey() const { return key_; }

    Color color;

    void draw(Painter& painter, const Affine& toPixels, float parentAlpha) override;
    [[nodiscard]] std::string describe() const override { return "text \"" + style_.text + "\""; }

private:
    std::shared_ptr<TextEngine> engine_;
    void relayout();
    TextStyle style_;
    TextMetrics metrics_;
    std::string key_;  // the painter's cache key of these pixels
};

}  // namespace oxyra
