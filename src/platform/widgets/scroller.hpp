#pragma once
// Vertical scrolling with momentum, shared by the scroll view and the list.
// The offset is how far the content is moved up (0 at the top, negative when
// scrolled down). Dragging past an end gives resistance; a fling decays, and
// an offset beyond an end springs back.
#include <functional>

#include "platform/anim/animator.hpp"

namespace oxyra {

class Scroller {
public:
    explicit Scroller(Animator& animator) : animator_(animator) {}

    /// The scrollable range: content height against the visible height.
    void setExtent(float contentHeight, float viewHeight);
    [[nodiscard]] float offset() const { return offset_; }
    void setOffset(float y);
    [[nodiscard]] float minOffset() const;
    [[nodiscard]] bool moving() const { return momentum_.active(); }
    /// Called whenever the offset changes.
    std::function<void(float)> onScroll;

    void press(float y, double now);
    void drag(float y, double now);
    void release(double now);
    void stop();
    /// A turn of the wheel: `dy` units further down (negative: up), at once
    /// and within the ends, with no momentum.
    void scrollBy(float dy);

    static constexpr float kDecayPerFrame = 0.95f;

private:
    void tick(const FrameEvent& ev);
    void moveTo(float y);

    Animator& animator_;
    float content_ = 0, view_ = 0;
    float offset_ = 0, startOffset_ = 0, startY_ = 0;
    float lastY_ = 0;
    double lastT_ = 0;
    float velocity_ = 0;  // units per ms
    ScopedHandle momentum_;
};

}  // namespace oxyra
