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
// is dispatched as the app-wide event "collision" with the fields
// {"phase": "began", "object1": id, "object2": id} (the nodes' `id`s).
#include <memory>
#include <string>
#include <vector>

#include "platform/display/affine.hpp"
#include "platform/display/node.hpp"
#include "platform/events/event_bus.hpp"

class b2World;
class b2Body;

namespace oxyra {

enum class BodyType { Static, Dynamic };

struct FixtureSpec {
    enum class Shape { Box, Polygon, Circle };
    Shape shape = Shape::Box;   ///< Box: the node's own rectangle, with its rotation
    std::vector<Point> points;  ///< Polygon: convex, 3..8 vertices, relative to the node's centre
    float radius = 0;           ///< Circle
    float density = 1, friction = 0.3f, bounce = 0;
    bool isSensor = false;
};

struct BodySpec {
    BodyType type = BodyType::Static;
    std::vector<FixtureSpec> fixtures;
    bool isSleepingAllowed = true;
    bool isBullet = false;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(EventBus& events);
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
    bool addBody(const NodePtr& node, const BodySpec& spec);
    void removeBody(const Node* node);
    [[nodiscard]] bool hasBody(const Node* node) const;
    [[nodiscard]] std::size_t bodyCount() const { return bodies_.size(); }
    /// Linear velocity of a node's body in content units per second.
    [[nodiscard]] Point velocity(const Node* node) const;
    void setVelocity(const Node* node, Point v);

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

    EventBus& events_;
    float scale_ = 30;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<Body> bodies_;
    double accumulator_ = 0;
};

}  // namespace oxyra
