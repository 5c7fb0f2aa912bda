#pragma once
#include <optional>
#include <vector>

#include "platform/display/node.hpp"

namespace oxyra {

/// A node that holds other nodes, drawn back to front in insertion order.
class Group : public Node {
public:
    Group() = default;
    ~Group() override;

    [[nodiscard]] NodeKind kind() const override { return NodeKind::Group; }

    /// Puts the node in front of all others (first leaving its old group).
    void insert(const NodePtr& node);
    /// Puts the node at a position from the back (0 = backmost), clamped.
    /// Refused for this group itself and for the groups it lies in.
    void insert(std::size_t index, const NodePtr& node);
    /// Detaches the node if it is a child; returns whether it was.
    bool remove(Node* node);
    void removeAll();
    void toFront(Node* node);
    void toBack(Node* node);

    [[nodiscard]] std::size_t numChildren() const { return children_.size(); }
    [[nodiscard]] const std::vector<NodePtr>& children() const { return children_; }
    [[nodiscard]] NodePtr child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }

    /// True for the root group of a stage: nodes under it are "on stage".
    bool isStageRoot = false;
    /// When set, children are drawn and hit only inside this box (local units).
    /// Meant for groups that are not rotated (lists, scroll views).
    std::optional<Bounds> clip;
    /// While false, nothing in the group is hit by touches or taps, and a touch
    /// that a node inside it holds is cancelled at its next phase. The scene
    /// manager clears it on the views of scenes that are sliding.
    bool takesInput = true;

    [[nodiscard]] Bounds contentBounds() const override;
    [[nodiscard]] bool hitTest(Point p) const override;
    void draw(Painter& painter, const Affine& toPixels, float parentAlpha) override;
    [[nodiscard]] std::string describe() const override { return "group"; }

    /// Convenience: makes a node of type T, inserts it in front and returns it.
    template <class T, class... Args>
    std::shared_ptr<T> add(Args&&... args) {
        auto n = std::make_shared<T>(std::forward<Args>(args)...);
        insert(n);
        return n;
    }

private:
    std::vector<NodePtr>::iterator find(const Node* node);
    std::vector<NodePtr> children_;
};

using GroupPtr = std::shared_ptr<Group>;

}  // namespace oxyra
