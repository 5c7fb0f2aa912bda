/*
 * Works out where a node lies by chaining its transform with those of its groups, up to the
 * topmost one, and answers bounds and hit questions from the result. Both of these put the anchor
 * offset innermost, so the box itself can start at 0,0.
 */
#include "platform/display/node.hpp"

#include "platform/display/group.hpp"

namespace oxyra {

void Node::removeSelf() {
    if (parent_) parent_->remove(this);
}

bool Node::onStage() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n->kind() == NodeKind::Group && static_cast<const Group*>(n)->isStageRoot;
}

Affine Node::localTransform() const {
    // Applies right to left: scale, then rotation, then the move, so the node turns about its
    // anchor point.
    return Affine::translate(x, y) * Affine::rotateDegrees(rotation) * Affine::scale(xScale, yScale);
}

Affine Node::worldTransform() const {
    Affine m = localTransform();
    for (const Group* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
    return m;
}

Affine Node::boxTransform() const { return Affine::translate(-anchorX * width(), -anchorY * height()); }

Bounds Node::contentBounds() const {
    const Affine m = worldTransform() * boxTransform();
    Bounds b;
    const float w = width(), h = height();
    for (Point p : {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}}) b.add(m.apply(p));
    return b;
}

bool Node::hitTest(Point p) const {
    Affine inv;
    // A transform that cannot be inverted counts as a miss.
    if (!(worldTransform() * boxTransform()).inverse(inv)) return false;
    const Point q = inv.apply(p);
    return q.x >= 0 && q.y >= 0 && q.x <= width() && q.y <= height();
}

bool Node::effectivelyVisible() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->isVisible || n->alpha <= 0) return false;
    return true;
}

}  // namespace oxyra
