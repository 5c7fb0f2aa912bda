/*
 * Runs a Box2D world beside the scene's nodes and carries positions between the two. Lengths and
 * velocities are divided by scale_ on their way into Box2D and multiplied on their way out, while
 * angles change between degrees and radians. On each step() static bodies follow their nodes, the
 * world advances in fixed steps, dynamic bodies write their position back to their nodes, and only
 * then are the recorded contacts dispatched. Nodes are held weakly, so a body never keeps its node
 * alive. start() must come before addBody(), which fails without a world.
 */
#include "platform/physics/world.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.hpp"

namespace oxyra {

namespace {
constexpr float kStep = 1.0f / 60.0f;
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

float cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
}  // namespace

namespace {
/// What a Box2D body's user data points at: its node and the caller's id.
struct BodyTag {
    // Weak, because the tag lives as long as the body and the node may go first.
    std::weak_ptr<Node> node;
    BodyId id;
};
BodyTag* tagOf(b2Body* b) { return reinterpret_cast<BodyTag*>(b->GetUserData().pointer); }
}  // namespace

// Holds the contacts begun during the steps until step() takes them out and dispatches them. Pairs
// copy the node references and ids, so they stay usable after a body and its tag are gone.
struct PhysicsWorld::Listener : b2ContactListener {
    struct Pair {
        std::weak_ptr<Node> a, b;
        BodyId idA, idB;
    };
    std::vector<Pair> begun;
    void BeginContact(b2Contact* c) override {
        // Only record: the world must not change inside a step.
        const BodyTag* ta = tagOf(c->GetFixtureA()->GetBody());
        const BodyTag* tb = tagOf(c->GetFixtureB()->GetBody());
        if (ta && tb) begun.push_back({ta->node, tb->node, ta->id, tb->id});
    }
};

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() { stop(); }

// Restarting drops every body of the previous world. A scale that is not positive falls back to
// 30, which also keeps the later divisions by scale_ valid.
void PhysicsWorld::start(float scale) {
    stop();
    scale_ = scale > 0 ? scale : 30;
    world_ = std::make_unique<b2World>(b2Vec2(0, 9.8f));
    listener_ = std::make_unique<Listener>();
    world_->SetContactListener(listener_.get());
    accumulator_ = 0;
}

// Box2D does not free user data, so the tags are deleted here while the bodies still exist. The
// world goes before the listener because it holds a raw pointer to it.
void PhysicsWorld::stop() {
    for (auto& b : bodies_) {
        delete tagOf(b.body);
        b.body->GetUserData().pointer = 0;
    }
    bodies_.clear();
    world_.reset();
    listener_.reset();
}

// Gravity is in Box2D's own units and is not divided by scale_, unlike velocities.
void PhysicsWorld::setGravity(float gx, float gy) {
    if (!world_) return;
    world_->SetGravity(b2Vec2(gx, gy));
    // Box2D leaves sleeping bodies asleep when gravity changes: a ball resting
    // in a tilted maze would never roll.
    for (auto& b : bodies_) b.body->SetAwake(true);
}

Point PhysicsWorld::gravity() const {
    if (!world_) return {};
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

// Expects points already divided by the scale, since the tolerances are in Box2D units. Either
// winding direction passes.
bool PhysicsWorld::validPolygon(const std::vector<Point>& pts) {
    if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) return false;
    // Box2D welds corners closer than half the linear slop and asserts when
    // fewer than three are left.
    constexpr float kWeld = 0.5f * b2_linearSlop;
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j)
            if (std::hypot(pts[i].x - pts[j].x, pts[i].y - pts[j].y) < kWeld) return false;
    // Convex: every turn in the same direction, going round exactly once (a
    // star turns the same way at every corner but winds twice), with a real area.
    float sign = 0, area = 0, turning = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % pts.size()];
        const Point& c = pts[(i + 2) % pts.size()];
        const float z = cross(a, b, c);
        // Shoelace sum: it ends as twice the signed area, hence the half in the last check.
        area += a.x * b.y - b.x * a.y;
        if (std::fabs(z) < 1e-6f) return false;  // collinear: Box2D asserts on it
        if (sign == 0) sign = z;
        if ((z > 0) != (sign > 0)) return false;
        const float dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        // Adds the signed angle turned at this corner. A square turns four times 90 degrees, 360
        // in all, and passes; a five-pointed star turns five times 144, 720 in all, and is
        // refused.
        turning += std::atan2(z, dot);
    }
    if (std::fabs(std::fabs(turning) - 2 * std::numbers::pi_v<float>) > 0.01f) return false;
    return std::fabs(area) * 0.5f > 1e-4f;
}

bool PhysicsWorld::addBody(const NodePtr& node, const BodyOptions& options) {
    if (!world_ || !node) {
        logLine("Physics: no running world for body of " + (node ? node->id : std::string("(null)")));
        return false;
    }
    // Every fixture is checked before anything changes, so a refused call leaves the node's
    // existing body in place.
    for (const auto& f : options.fixtures) {
        if (f.shape == FixtureOptions::Shape::Polygon) {
            std::vector<Point> scaled;
            for (Point p : f.points) scaled.push_back({p.x / scale_, p.y / scale_});
            if (!validPolygon(scaled)) {
                logLine("Physics: invalid polygon on " + node->id);
                return false;
            }
        }
        if (f.shape == FixtureOptions::Shape::Circle && !(f.radius > 0)) return false;
        if (f.shape == FixtureOptions::Shape::Box && !(node->width() > 0 && node->height() > 0)) return false;
    }
    // A node has at most one body: a second call replaces the first.
    removeBody(node.get());
    b2BodyDef def;
    def.type = options.type == BodyType::Dynamic ? b2_dynamicBody : b2_staticBody;
    def.position.Set(node->x / scale_, node->y / scale_);
    def.angle = node->rotation * kDegToRad;
    def.allowSleep = options.isSleepingAllowed;
    def.bullet = options.isBullet;
    // The body's user data owns this tag; each path that drops a body must delete it.
    def.userData.pointer = reinterpret_cast<uintptr_t>(new BodyTag{node, options.id});
    b2Body* body = world_->CreateBody(&def);
    for (const auto& f : options.fixtures) {
        b2PolygonShape poly;
        b2CircleShape circle;
        b2FixtureDef fd;
        switch (f.shape) {
            case FixtureOptions::Shape::Box: {
                // The node's rectangle around its anchor point.
                const float w = node->width() / scale_, h = node->height() / scale_;
                // The body's origin is the node's anchor, so the box is shifted to its centre.
                // With anchorX 0, width 60 and scale 30, w is 2 and the centre lies 1 to the right
                // of the origin.
                const b2Vec2 c((0.5f - node->anchorX) * w, (0.5f - node->anchorY) * h);
                poly.SetAsBox(w / 2, h / 2, c, 0);
                fd.shape = &poly;
                break;
            }
            case FixtureOptions::Shape::Polygon: {
                std::vector<b2Vec2> v;
                for (Point p : f.points) v.emplace_back(p.x / scale_, p.y / scale_);
                poly.Set(v.data(), static_cast<int>(v.size()));
                fd.shape = &poly;
                break;
            }
            case FixtureOptions::Shape::Circle:
                circle.m_radius = f.radius / scale_;
                fd.shape = &circle;
                break;
        }
        fd.density = f.density;
        fd.friction = f.friction;
        fd.restitution = f.bounce;
        fd.isSensor = f.isSensor;
        // CreateFixture clones the shape, so the shapes local to this loop may go out of scope.
        body->CreateFixture(&fd);
    }
    bodies_.push_back({node, body, options.type});
    return true;
}

PhysicsWorld::Body* PhysicsWorld::find(const Node* n) {
    for (auto& b : bodies_)
        if (b.node.lock().get() == n) return &b;
    return nullptr;
}
const PhysicsWorld::Body* PhysicsWorld::find(const Node* n) const {
    for (const auto& b : bodies_)
        if (b.node.lock().get() == n) return &b;
    return nullptr;
}

bool PhysicsWorld::hasBody(const Node* node) const { return find(node) != nullptr; }

void PhysicsWorld::removeBody(const Node* node) {
    auto it = std::find_if(bodies_.begin(), bodies_.end(),
                           [node](const Body& b) { return b.node.lock().get() == node; });
    if (it == bodies_.end() || !world_) return;
    delete tagOf(it->body);
    world_->DestroyBody(it->body);
    bodies_.erase(it);
}

// In node units per second. A node without a body gives zero, just like one at rest.
Point PhysicsWorld::velocity(const Node* node) const {
    const Body* b = find(node);
    if (!b) return {};
    const b2Vec2 v = b->body->GetLinearVelocity();
    return {v.x * scale_, v.y * scale_};
}

void PhysicsWorld::setVelocity(const Node* node, Point v) {
    if (Body* b = find(node)) b->body->SetLinearVelocity(b2Vec2(v.x / scale_, v.y / scale_));
}

// Afterwards each remaining body has a live node, which syncFollowers() and syncDynamics() rely on
// when they use the locked pointer unchecked.
void PhysicsWorld::dropOrphans() {
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (std::size_t i = bodies_.size(); i-- > 0;) {
        auto n = bodies_[i].node.lock();
        if (n && n->onStage()) continue;
        delete tagOf(bodies_[i].body);
        world_->DestroyBody(bodies_[i].body);
        bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Moves static bodies by velocity rather than by placing them, so that they push what they touch.
void PhysicsWorld::syncFollowers(float dt) {
    for (auto& b : bodies_) {
        if (b.type != BodyType::Static) continue;
        auto n = b.node.lock();
        const b2Vec2 target(n->x / scale_, n->y / scale_);
        const float angle = n->rotation * kDegToRad;
        const b2Vec2 pos = b.body->GetPosition();
        const bool moved =
            (target - pos).LengthSquared() > 1e-10f || std::fabs(angle - b.body->GetAngle()) > 1e-6f;
        if (!moved) {
            // A body that has caught up would otherwise keep the velocity of the previous step and
            // drift past its node.
            if (b.body->GetType() == b2_kinematicBody) {
                b.body->SetLinearVelocity(b2Vec2_zero);
                b.body->SetAngularVelocity(0);
            }
            continue;
        }
        if (b.body->GetType() != b2_kinematicBody) b.body->SetType(b2_kinematicBody);
        // The speed that covers the whole gap in one step: a node moved by 3 at scale 30 is 0.1
        // away, which over 1/60 s gives 6 per second.
        b.body->SetLinearVelocity((1.0f / dt) * (target - pos));
        b.body->SetAngularVelocity((angle - b.body->GetAngle()) / dt);
    }
}

// The body wins: a position set by hand on a dynamic node is overwritten at the next step().
void PhysicsWorld::syncDynamics() {
    for (auto& b : bodies_) {
        if (b.type != BodyType::Dynamic) continue;
        auto n = b.node.lock();
        const b2Vec2 p = b.body->GetPosition();
        n->x = p.x * scale_;
        n->y = p.y * scale_;
        n->rotation = b.body->GetAngle() / kDegToRad;
    }
}

void PhysicsWorld::step(double dtMs) {
    if (!world_) return;
    dropOrphans();
    accumulator_ += dtMs / 1000.0;
    int steps = 0;
    // The 0.999 lets a frame a hair short of 1/60 s still step, and the small debt stays in the
    // accumulator. A 50 ms frame runs three steps; a 100 ms one stops at four and the rest is
    // dropped.
    while (accumulator_ >= kStep * 0.999 && steps < 4) {
        syncFollowers(kStep);
        world_->Step(kStep, 8, 3);
        accumulator_ -= kStep;
        ++steps;
    }
    if (steps == 4) accumulator_ = 0;  // never spiral after a long stall
    // Comes before the dispatch, so contact handlers see the nodes where the steps left them.
    syncDynamics();
    // Taken into a local first, so a handler may call stop() or start(), which destroy the
    // listener, while this loop runs.
    auto begun = std::move(listener_->begun);
    listener_->begun.clear();
    for (auto& pair : begun) {
        auto a = pair.a.lock(), b = pair.b.lock();
        // An earlier handler may have released a node; the locked pointers keep both alive during
        // the dispatch.
        if (!a || !b) continue;
        contacts_.dispatch(Contact{pair.idA, pair.idB, a.get(), b.get()});
    }
}

}  // namespace oxyra
