/*
 * Turns drags and wheel turns into a vertical position for a group of content. Touches go through
 * handle() to the Scroller, which works out the offset and hands it back through onScroll, where
 * it becomes content_->y. The Scroller knows only the extent it was last given, so the height is
 * worked out again before a press, a wheel turn or a jump.
 */
#include "platform/widgets/scroll_view.hpp"

#include <cmath>

namespace oxyra {

ScrollView::ScrollView(Display& display, Animator& animator, ScrollViewOptions options)
    : stage_(display.stage()), options_(options), scroller_(animator) {
    x = options.left;
    y = options.top;
    clip = Bounds{0, 0, options.width, options.height, false};
    // Invisible but touchable: the whole window reacts to drags.
    hitArea_ = display.newRect(this, 0, 0, options.width, options.height);
    hitArea_->anchorX = hitArea_->anchorY = 0;
    hitArea_->isVisible = false;
    hitArea_->isHitTestable = true;
    content_ = display.newGroup(this);
    scroller_.onScroll = [this](float off) { content_->y = off; };
    // Needs content_ in place: with a height of 0, scrollHeight() measures that group.
    setScrollHeight(options.scrollHeight);
    onTouch([this](const TouchEvent& ev) { return handle(ev); });
    onWheel([this](const WheelEvent& ev) {
        scroller_.setExtent(scrollHeight(), options_.height);  // the content may have grown
        scroller_.scrollBy(ev.dy);
        return true;
    });
}

float ScrollView::scrollHeight() const {
    if (options_.scrollHeight > 0) return options_.scrollHeight;
    const Bounds b = content_->contentBounds();
    // The bounds move with the scroll, so the content's current top is taken off: with the view at
    // 100, an offset of -50 and a bottom edge at 650, the height is 650 - (100 - 50) = 600.
    return b.empty ? 0 : b.yMax - (worldTransform().ty + content_->y);
}

void ScrollView::setScrollHeight(float h) {
    options_.scrollHeight = h;
    scroller_.setExtent(scrollHeight(), options_.height);
}

void ScrollView::scrollTo(float offset) {
    // The content may have grown since the last touch.
    scroller_.setExtent(scrollHeight(), options_.height);
    scroller_.setOffset(offset);
}

bool ScrollView::handle(const TouchEvent& ev) {
    switch (ev.phase) {
        case TouchPhase::Began:
            scroller_.setExtent(scrollHeight(), options_.height);
            scroller_.press(ev.y, ev.time);
            stage_.setFocus(shared_from_this(), ev.id);
            dragging_ = true;
            return true;
        case TouchPhase::Moved:
            if (dragging_) scroller_.drag(ev.y, ev.time);
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (dragging_) scroller_.release(ev.time);
            dragging_ = false;
            stage_.setFocus(nullptr, ev.id);
            return true;
    }
    return true;
}

}  // namespace oxyra
