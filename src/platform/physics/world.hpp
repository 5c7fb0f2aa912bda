#pragma once
// A 2D physics world (Box2D inside, display nodes outside).
//
// Bodies are attached to nodes: a dynamic body moves its node; a static body
// follows its node, so animating the node's position moves the body and a ball
// meets it at its new place (internally it becomes kinematic, driven with the
// velocity that reaches the node's position in one step, which also pushes and
// wakes what it hits). Positions are the nodes' x, y in their group, so all
// bodies of one world belong in one untransformed group. A body goes away with
// its node: when the node is freed or leaves the stage.
//
// Contacts are only recorded during a step; after the step each begin contact
// goes to the contact listeners, naming both bodies by the ids their owner
// gave them. A world belongs to the scene that needs it and is stepped by the
// frame loop while that scene lives (see Lifetime::physicsWorld).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/listener_list.hpp"
#include "platform/display/affine.hpp"
#include "platform/display/node.hpp"

class b2World;
class b2Body;

namespace oxyra {

enum class BodyType { Static, Dynamic };

/// A body's name in contacts, chosen by whoever adds it (the maze's ball,
/// goal, walls). Made from an enum of the caller's with bodyId().
struct BodyId {
    int value = 0;
    friend bool operator==(BodyId, BodyId) = default;
};
template <class E>
constexpr BodyId bodyId(E e) {
    return BodyId{static_cast<int>(e)};
}

/// Two bodies began to touch.
struct Contact {
    BodyId a, b;
    Node* nodeA = nullptr;  ///< alive during the dispatch
    Node* nodeB = nullptr;
    [[nodiscard]] bool involves(BodyId id) const { return a == id || b == id; }
    [[nodiscard]] bool between(BodyId x, BodyId y) const { return (a == x && b == y) || (a == y && b == x); }
};

struct FixtureOptions {
    enum class Shape { Box, Polygon, Circle };
    Shape shape = Shape::Box;        ///< Box: the node's own rectangle, with its rotation
    std::vector<Point> points = {};  ///< Polygon: convex, 3..8 vertices, relative to the node's centre
    float radius = 0;                ///< Circle
    float density = 1, friction = 0.3f, bounce = 0;
    bool isSensor = false;
};

struct BodyOptions {
    BodyType type = BodyType::Static;
    std::vector<FixtureOptions> fixtures = {};
    bool isSleepingAllowed = true;
    bool isBullet = false;
    BodyId id = {};  ///< how contacts name this body
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Starts (or restarts, dropping all bodies) the world. `scale`: content
    /// units per metre; gravity is in metres per second squared.
    void start(float scale = 30);
    void stop();
    [[nodiscard]] bool running() const { return world_ != nullptr; }
    [[nodiscard]] float scale() const { return scale_; }

    void setGravity(float gx, float gy);
    [[nodiscard]] Point gravity() const;

    /// False (and a log line) when the world is not running or a shape is
    /// invalid (not convex, too few or too many points, degenerate).
    bool addBody(const NodePtr& node, const BodyOptions& options);
    void removeBody(const Node* node);
    [[nodiscard]] bool hasBody(const Node* node) const;
    [[nodiscard]] std::size_t bodyCount() const { return bodies_.size(); }
    /// Linear velocity of a node's body in content units per second.
    [[nodiscard]] Point velocity(const Node* node) const;
    void setVelocity(const Node* node, Point v);

    /// Calls fn with every begin contact, after the step that found it.
    [[nodiscard]] Handle onContact(std::function<void(const Contact&)> fn) {
        return contacts_.add(std::move(fn));
    }
    /// Advances by `dtMs` in fixed steps of 1/60 s, then dispatches contacts.
    void step(double dtMs);

    /// True when the polygon is a valid convex Box2D shape (any winding).
    static bool validPolygon(const std::vector<Point>& pts);

private:
    struct Body {
        std::weak_ptr<Node> node;
        b2Body* body = nullptr;
        BodyType type = BodyType::Static;
    };
    struct Listener;
    void syncFollowers(float dt);
    void syncDynamics();
    void dropOrphans();
    Body* find(const Node* n);
    const Body* find(const Node* n) const;

    ListenerList<void(const Contact&)> contacts_;
    float scale_ = 30;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<Body> bodies_;
    double accumulator_ = 0;
};

}  // namespace oxyra
