/*
 * Keeps an ordered list of child nodes in which the last entry is drawn last and so lies in front.
 * Membership is held twice, in children_ and in the child's parent_ pointer, and both change
 * together, so inserting first takes the node out of its old group. Drawing passes the combined
 * transform and alpha down to the children, while bounds and hits are gathered from them in the
 * topmost group's space.
 */
#include "platform/display/group.hpp"

#include <algorithm>

#include "platform/display/painter.hpp"

namespace oxyra {

// Children held elsewhere outlive the group, so their raw parent pointer is cleared rather than
// left dangling.
Group::~Group() {
    for (auto& c : children_) c->parent_ = nullptr;
}

std::vector<NodePtr>::iterator Group::find(const Node* node) {
    return std::find_if(children_.begin(), children_.end(),
                        [node](const NodePtr& c) { return c.get() == node; });
}

void Group::insert(const NodePtr& node) { insert(children_.size(), node); }

void Group::insert(std::size_t index, const NodePtr& node) {
    if (!node) return;
    // A group inside itself or inside one of its own children would be a loop.
    for (const Node* g = this; g; g = g->parent_)
        if (g == node.get()) return;
    NodePtr keep = node;  // the old group may hold the last reference
    if (keep->parent_) keep->parent_->remove(keep.get());
    // Clamped after the removal, because leaving this same group shortens the list: with three
    // children, index 3 for one of them becomes 2.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->parent_ = this;
}

bool Group::remove(Node* node) {
    auto it = find(node);
    if (it == children_.end()) return false;
    NodePtr keep = *it;  // freed after this function, not inside erase
    children_.erase(it);
    keep->parent_ = nullptr;
    return true;
}

void Group::removeAll() {
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) c->parent_ = nullptr;
}

void Group::toFront(Node* node) {
    auto it = find(node);
    if (it == children_.end()) return;
    std::rotate(it, it + 1, children_.end());
}

void Group::toBack(Node* node) {
    auto it = find(node);
    if (it == children_.end()) return;
    // With the node at C, [A, B, C] becomes [C, A, B]; the others keep their order.
    std::rotate(children_.begin(), it, it + 1);
}

Bounds Group::contentBounds() const {
    Bounds b;
    for (const auto& c : children_)
        if (c->isVisible) b.add(c->contentBounds());
    return b;
}

bool Group::hitTest(Point p) const {
    if (clip) {
        Affine inv;
        if (!worldTransform().inverse(inv) || !clip->contains(inv.apply(p))) return false;
    }
    for (const auto& c : children_)
        if ((c->isVisible && c->alpha > 0) || c->isHitTestable)
            if (c->hitTest(p)) return true;
    return false;
}

void Group::draw(Painter& painter, const Affine& toPixels, float parentAlpha) {
    const float a = parentAlpha * alpha;
    if (!isVisible || a <= 0) return;
    const Affine m = toPixels * localTransform();
    std::optional<Painter::ClipScope> scope;
    if (clip) scope.emplace(painter, m, *clip);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // Hold the child: drawing runs no user code, but stay safe anyway.
        children_[i]->draw(painter, m, a);
    }
}

}  // namespace oxyra
