/*
 * A box node whose size changes through setSize, while its colour is a plain public field that the
 * next draw picks up.
 */
#pragma once
#include "platform/display/node.hpp"

namespace oxyra {

/// A filled rectangle.
class Rect : public Node {
public:
    Rect(float w, float h, Color fillColour = {}) : w_(w), h_(h), fill(fillColour) {}

    [[nodiscard]] NodeKind kind() const override { return NodeKind::Rect; }
    [[nodiscard]] float width() const override { return w_; }
    [[nodiscard]] float height() const override { return h_; }
    void setSize(float w, float h) { w_ = w, h_ = h; }

    void draw(Painter& painter, const Affine& toPixels, float parentAlpha) override;
    [[nodiscard]] std::string describe() const override { return "rect"; }

private:
    // Declared before fill, so that members are initialised in the order the constructor lists
    // them.
    float w_, h_;

public:
    Color fill;
};

}  // namespace oxyra
