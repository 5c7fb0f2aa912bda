#pragma once
// A vertical scroll view: a clipped window onto a content group, scrolled by
// dragging anywhere in it, or by the mouse wheel over it (no horizontal
// scrolling, no background of its own).
// Its position (x, y) is its top-left corner.
#include "platform/anim/animator.hpp"
#include "platform/display/display.hpp"
#include "platform/widgets/scroller.hpp"

namespace oxyra {

struct ScrollViewOptions {
    float left = 0, top = 0, width = 320, height = 480;
    float scrollHeight = 0;  ///< height of the content; 0 = the content's own bounds
};

class ScrollView : public Group {
public:
    ScrollView(Display& display, Animator& animator, ScrollViewOptions options);

    /// Put the scrolled things in here, in content coordinates from its top-left.
    [[nodiscard]] Group& content() { return *content_; }
    void setScrollHeight(float h);
    [[nodiscard]] float scrollHeight() const;
    [[nodiscard]] float scrollOffset() const { return scroller_.offset(); }
    /// Scrolls to an offset (0 = top, negative = further down), clamped to the
    /// content as it is now.
    void scrollTo(float offset);

private:
    bool handle(const TouchEvent& ev);
    Stage& stage_;
    ScrollViewOptions options_;
    std::shared_ptr<Rect> hitArea_;
    GroupPtr content_;
    Scroller scroller_;
    bool dragging_ = false;
};

}  // namespace oxyra
