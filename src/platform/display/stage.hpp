#pragma once
// The stage: the root of the display list and the dispatcher of touches.
//
// A touch phase goes to the topmost visible node under the finger that has a
// touch listener, then to the ones below it, until one handles it (returns
// true); an unhandled phase then reaches the screen-wide listeners. A node can
// take the focus of a touch so that the rest of that touch comes to it alone,
// wherever the finger goes; the focus ends with the touch. A touch that ends
// near where it began, quickly, is also a tap, delivered to tap listeners in
// the same way. The mouse wheel goes to the topmost wheel listener under the
// pointer (a scroll view), through what lies over it (its rows and buttons);
// while the overlay (an alert) is under the pointer nothing below hears it.
#include <map>
#include <memory>
#include <vector>

#include "platform/core/listener_list.hpp"
#include "platform/display/group.hpp"
#include "platform/input/touch.hpp"

namespace oxyra {

class Stage {
public:
    Stage();

    [[nodiscard]] Group& root() { return *root_; }
    [[nodiscard]] const GroupPtr& rootPtr() const { return root_; }
    /// A second root drawn over the first and hit before it: modal dialogs.
    [[nodiscard]] Group& overlay() { return *overlay_; }
    [[nodiscard]] const GroupPtr& overlayPtr() const { return overlay_; }

    /// Feeds one touch phase in content units; `now` is the app clock in ms.
    void touch(TouchPhase phase, float x, float y, int id, double now);
    /// Sends the rest of touch `id` to `node` alone (null releases it).
    /// Does nothing when touch `id` is not in progress.
    void setFocus(const NodePtr& node, int id = 0);
    /// Feeds a turn of the wheel at a point, `dy` content units (positive:
    /// scroll down). True when a node took it.
    bool wheel(float x, float y, float dy);
    /// Cancels every touch in progress (e.g. when a modal dialog opens).
    void cancelAllTouches(double now);
    /// The same, at the time of the latest touch phase seen.
    void cancelAllTouches() { cancelAllTouches(lastTime_); }

    [[nodiscard]] Handle addTouchListener(std::function<bool(const TouchEvent&)> fn) {
        return screenTouch_.add(std::move(fn));
    }
    [[nodiscard]] Handle addTapListener(std::function<bool(const TapEvent&)> fn) {
        return screenTap_.add(std::move(fn));
    }

    /// Nodes under a point that listen for touches (or taps), frontmost first.
    [[nodiscard]] std::vector<NodePtr> touchTargetsAt(Point p, bool taps) const;
    /// Nodes under a point that listen for the wheel, frontmost first.
    [[nodiscard]] std::vector<NodePtr> wheelTargetsAt(Point p) const;

    /// A tap: at most this far (content units) and this long (ms).
    static constexpr float kTapSlop = 10;
    static constexpr double kTapTime = 500;

private:
    struct Finger {
        float xStart = 0, yStart = 0;
        double start = 0;
        float travelled = 0;
        std::weak_ptr<Node> focus;
        bool focused = false;
    };
    bool deliver(const TouchEvent& ev, Finger& f);
    void deliverTap(float x, float y);

    GroupPtr root_, overlay_;
    std::map<int, Finger> fingers_;
    double lastTime_ = 0;
    ListenerList<bool(const TouchEvent&)> screenTouch_;
    ListenerList<bool(const TapEvent&)> screenTap_;
};

}  // namespace oxyra
