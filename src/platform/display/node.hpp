#pragma once
// Node: one thing on the display list. Every node draws through one transform
// (position, anchor, scale including negative scale, rotation, group nesting,
// alpha), so a card flip or a nested rotation needs no special case.
//
// Nodes are owned by their parent group through shared_ptr. Whatever refers to
// a node it does not own (a tween, the touch focus, a physics body) keeps a
// weak_ptr and quietly stops when the node is gone.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/affine.hpp"
#include "platform/display/color.hpp"

namespace oxyra {

class Painter;
class Group;
struct TouchEvent;
struct TapEvent;
struct WheelEvent;

enum class NodeKind { Group, Rect, Image, Text };

/// A touch listener returns true when it handled the touch; that stops the
/// touch from reaching the nodes below and the screen-wide listeners.
using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;
/// A wheel listener returns true when it took the wheel (it scrolled, or
/// could have): the nodes below do not hear it.
using WheelListener = std::function<bool(const WheelEvent&)>;

class Node : public std::enable_shared_from_this<Node> {
public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    // Transform and look. Coordinates are content units of the parent group.
    float x = 0, y = 0;
    float xScale = 1, yScale = 1;
    float rotation = 0;  ///< degrees, clockwise on screen
    float alpha = 1;
    /// Which point of the node's box sits at (x, y): 0,0 top-left; 0.5,0.5 centre.
    /// Groups have no box and ignore it.
    float anchorX = 0.5f, anchorY = 0.5f;
    bool isVisible = true;
    /// Receives touches even while invisible or transparent.
    bool isHitTestable = false;
    /// Multiplies the node's colours (images, rectangles and texts alike).
    Color tint{};
    /// Free name, e.g. for collision events ("player", "goal").
    std::string id;

    [[nodiscard]] virtual NodeKind kind() const = 0;
    /// Size of the node's own box in its local units (0 for groups).
    [[nodiscard]] virtual float width() const { return 0; }
    [[nodiscard]] virtual float height() const { return 0; }

    [[nodiscard]] Group* parent() const { return parent_; }
    /// Detaches the node from its group. It is freed once nobody holds it,
    /// which during a callback is at the end of that callback at the earliest.
    void removeSelf();
    /// True when the node hangs (through its groups) from a group without parent
    /// that is a stage root.
    [[nodiscard]] bool onStage() const;

    void setScale(float s) { xScale = yScale = s; }
    void translate(float dx, float dy) { x += dx, y += dy; }

    /// Position, rotation and scale relative to the parent.
    [[nodiscard]] Affine localTransform() const;
    /// From the node's local space to the space of its topmost group.
    [[nodiscard]] Affine worldTransform() const;
    /// Maps the box [0,w]x[0,h] into local space (the anchor offset).
    [[nodiscard]] Affine boxTransform() const;
    /// Axis-aligned bounds in the topmost group's space (content units on stage).
    [[nodiscard]] virtual Bounds contentBounds() const;
    /// True when the point, given in the topmost group's space, lies on this
    /// node (groups: on any visible child).
    [[nodiscard]] virtual bool hitTest(Point p) const;
    /// True when the node and all its groups are visible and not transparent.
    [[nodiscard]] bool effectivelyVisible() const;

    // Touch. One listener of each kind per node; pass nullptr to remove.
    void onTouch(TouchListener l) { touch_ = std::move(l); }
    void onTap(TapListener l) { tap_ = std::move(l); }
    [[nodiscard]] const TouchListener& touchListener() const { return touch_; }
    [[nodiscard]] const TapListener& tapListener() const { return tap_; }
    void onWheel(WheelListener l) { wheel_ = std::move(l); }
    [[nodiscard]] const WheelListener& wheelListener() const { return wheel_; }

    /// Draws the node with `toPixels` mapping its parent's space to pixels.
    virtual void draw(Painter& painter, const Affine& toPixels, float parentAlpha) = 0;

    /// Short description for the display-tree dump: kind and text or path.
    [[nodiscard]] virtual std::string describe() const = 0;

private:
    friend class Group;
    Group* parent_ = nullptr;
    TouchListener touch_;
    TapListener tap_;
    WheelListener wheel_;
};

using NodePtr = std::shared_ptr<Node>;

}  // namespace oxyra
