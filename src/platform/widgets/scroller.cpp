#include "platform/widgets/scroller.hpp"

#include <algorithm>
#include <cmath>

namespace oxyra {

void Scroller::setExtent(float contentHeight, float viewHeight) {
    content_ = contentHeight;
    view_ = viewHeight;
    moveTo(std::clamp(offset_, minOffset(), 0.0f));
}

// A view of 480 over content of 1200 gives -720; content shorter than the view gives 0, which
// keeps the range valid for std::clamp.
float Scroller::minOffset() const { return std::min(0.0f, view_ - content_); }

void Scroller::moveTo(float y) {
    if (y == offset_) return;
    offset_ = y;
    if (onScroll) onScroll(offset_);
}

void Scroller::setOffset(float y) {
    stop();
    moveTo(std::clamp(y, minOffset(), 0.0f));
}

void Scroller::stop() {
    momentum_.cancel();
    velocity_ = 0;
}

void Scroller::scrollBy(float dy) {
    // From where a fling or spring-back is now, not from where it was going.
    setOffset(offset_ - dy);
}

void Scroller::press(float y, double now) {
    stop();
    startY_ = lastY_ = y;
    startOffset_ = offset_;
    lastT_ = now;
}

void Scroller::drag(float y, double now) {
    float target = startOffset_ + (y - startY_);
    // Past an end the content follows the finger at a third of its speed.
    if (target > 0) target /= 3;
    // With an end at -720, a target of -780 becomes -740.
    if (target < minOffset()) target = minOffset() + (target - minOffset()) / 3;
    if (now > lastT_) {
        const float v = (y - lastY_) / static_cast<float>(now - lastT_);
        // Smoothing damps a single jerky sample: after a velocity of 1, a sample of 2 gives 1.6.
        velocity_ = 0.6f * v + 0.4f * velocity_;
    }
    lastY_ = y;
    lastT_ = now;
    moveTo(target);
}

void Scroller::release(double now) {
    if (now - lastT_ > 100) velocity_ = 0;  // the finger rested before lifting
    momentum_ = animator_.onFrame([this](const FrameEvent& ev) { tick(ev); });
}

void Scroller::tick(const FrameEvent& ev) {
    const float dt = static_cast<float>(std::max(1.0, ev.dt));
    const float lo = minOffset();
    if (offset_ > 0 || offset_ < lo) {
        // Spring back towards the end that was overshot.
        const float end = offset_ > 0 ? 0 : lo;
        velocity_ = 0;
        // The power makes the pull independent of the frame rate: 30 past an end becomes 24 after
        // 16.6667 ms.
        const float next = end + (offset_ - end) * std::pow(0.8f, dt / 16.6667f);
        moveTo(std::fabs(next - end) < 0.5f ? end : next);
        if (offset_ == end) stop();
        return;
    }
    velocity_ *= std::pow(kDecayPerFrame, dt / 16.6667f);
    if (std::fabs(velocity_) < 0.01f) return stop();
    // Not clamped: a fling may pass an end, and the next tick then pulls it back.
    moveTo(offset_ + velocity_ * dt);
}

}  // namespace oxyra
