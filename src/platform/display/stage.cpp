#include "platform/display/stage.hpp"

#include <cmath>

namespace oxyra {

const char* toString(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

Stage::Stage() : root_(std::make_shared<Group>()), overlay_(std::make_shared<Group>()) {
    root_->isStageRoot = true;
    overlay_->isStageRoot = true;
}

namespace {
bool canBeHit(const Node& n) { return (n.isVisible && n.alpha > 0) || n.isHitTestable; }

/// False when the node lies in a group that takes no input.
bool takesInput(const Node& n) {
    for (const Group* g = n.kind() == NodeKind::Group ? static_cast<const Group*>(&n) : n.parent(); g;
         g = g->parent())
        if (!g->takesInput) return false;
    return true;
}

enum class Listens { Touches, Taps, Wheel };

bool listensFor(const Node& n, Listens what) {
    switch (what) {
        case Listens::Touches:
            return static_cast<bool>(n.touchListener());
        case Listens::Taps:
            return static_cast<bool>(n.tapListener());
        case Listens::Wheel:
            return static_cast<bool>(n.wheelListener());
    }
    return false;
}

void collect(const Group& g, Point p, Listens what, std::vector<NodePtr>& out) {
    const auto& kids = g.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const NodePtr& c = *it;
        if (!canBeHit(*c)) continue;
        if (c->kind() == NodeKind::Group) {
            const auto& g2 = static_cast<const Group&>(*c);
            if (!g2.takesInput) continue;
            if (g2.clip) {
                Affine inv;
                if (!g2.worldTransform().inverse(inv) || !g2.clip->contains(inv.apply(p))) continue;
            }
            collect(g2, p, what, out);
        }
        if (listensFor(*c, what) && c->hitTest(p)) out.push_back(c);
    }
}
}  // namespace

std::vector<NodePtr> Stage::touchTargetsAt(Point p, bool taps) const {
    const Listens what = taps ? Listens::Taps : Listens::Touches;
    std::vector<NodePtr> out;
    if (overlay_->isVisible) collect(*overlay_, p, what, out);
    collect(*root_, p, what, out);
    return out;
}

std::vector<NodePtr> Stage::wheelTargetsAt(Point p) const {
    std::vector<NodePtr> out;
    if (overlay_->isVisible) collect(*overlay_, p, Listens::Wheel, out);
    collect(*root_, p, Listens::Wheel, out);
    return out;
}

bool Stage::wheel(float x, float y, float dy) {
    // A modal dialog takes the wheel as it takes touches: what is under the
    // pointer in the overlay (an alert's shade) stops it.
    std::vector<NodePtr> modal;
    if (overlay_->isVisible) collect(*overlay_, {x, y}, Listens::Touches, modal);
    if (!modal.empty()) return true;
    for (const NodePtr& n : wheelTargetsAt({x, y})) {
        if (!n->wheelListener() || !n->onStage() || !takesInput(*n)) continue;
        auto listener = n->wheelListener();  // the listener may replace itself
        if (listener(WheelEvent{x, y, dy, n.get()})) return true;
    }
    return false;
}

void Stage::setFocus(const NodePtr& node, int id) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;  // no such touch in progress
    it->second.focus = node;
    it->second.focused = static_cast<bool>(node);
}

bool Stage::deliver(const TouchEvent& ev, Finger& f) {
    if (f.focused) {
        // A focused touch goes to its node alone; a node that is gone, or no
        // longer on the stage, hears nothing more of it.
        if (auto n = f.focus.lock(); n && n->touchListener() && n->onStage()) {
            TouchEvent e = ev;
            e.target = n.get();
            if (!takesInput(*n)) {
                // Its group stopped taking input (a scene began to leave):
                // the holder hears the touch end without effect, and no more.
                e.phase = TouchPhase::Cancelled;
                f.focus.reset();
            }
            auto listener = n->touchListener();  // the listener may replace itself
            listener(e);
            return true;
        }
        return true;
    }
    for (const NodePtr& n : touchTargetsAt({ev.x, ev.y}, false)) {
        // An earlier listener may have removed the node or its listener.
        if (!n->touchListener() || !n->onStage() || !takesInput(*n)) continue;
        TouchEvent e = ev;
        e.target = n.get();
        auto listener = n->touchListener();
        if (listener(e)) return true;
        if (auto it = fingers_.find(ev.id); it != fingers_.end() && it->second.focused)
            return true;  // took the focus
    }
    return screenTouch_.dispatchUntilHandled(ev);
}

void Stage::touch(TouchPhase phase, float x, float y, int id, double now) {
    lastTime_ = std::fmax(lastTime_, now);
    if (phase == TouchPhase::Began) {
        Finger f;
        f.xStart = x, f.yStart = y, f.start = now;
        fingers_[id] = f;
    }
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;  // moves of a touch that never began (or was cancelled)
    Finger& f = it->second;
    f.travelled = std::fmax(f.travelled, std::hypot(x - f.xStart, y - f.yStart));
    TouchEvent ev{phase, x, y, f.xStart, f.yStart, id, now, nullptr};
    deliver(ev, f);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        auto done = fingers_.find(id);
        const bool tap = done != fingers_.end() && phase == TouchPhase::Ended &&
                         done->second.travelled <= kTapSlop && now - done->second.start <= kTapTime;
        if (done != fingers_.end()) fingers_.erase(done);
        if (tap) deliverTap(x, y);
    }
}

void Stage::deliverTap(float x, float y) {
    TapEvent ev{x, y, 1, nullptr};
    for (const NodePtr& n : touchTargetsAt({x, y}, true)) {
        if (!n->tapListener() || !n->onStage() || !takesInput(*n)) continue;
        TapEvent e = ev;
        e.target = n.get();
        auto listener = n->tapListener();
        if (listener(e)) return;
    }
    screenTap_.dispatchUntilHandled(ev);
}

void Stage::cancelAllTouches(double now) {
    auto fingers = fingers_;
    for (auto& [id, f] : fingers) {
        Finger copy = f;
        TouchEvent ev{TouchPhase::Cancelled, f.xStart, f.yStart, f.xStart, f.yStart, id, now, nullptr};
        deliver(ev, copy);
    }
    fingers_.clear();
}

}  // namespace oxyra
