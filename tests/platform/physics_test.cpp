// A real Box2D world behind display nodes: falling and resting, gravity
// changes, sensors and collision events, static bodies that follow animated
// nodes, shape validation, bodies leaving with their nodes, and sleeping.
#include "platform/physics/world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/display/rect.hpp"
#include "platform/display/stage.hpp"

namespace oxyra {
namespace {

enum class Body { Ball = 1, Floor, Gate };
constexpr BodyId kBall = bodyId(Body::Ball), kFloor = bodyId(Body::Floor), kGate = bodyId(Body::Gate);

constexpr double kFrame = 1000.0 / 60.0;

FixtureOptions circle(float radius) {
    FixtureOptions f;
    f.shape = FixtureOptions::Shape::Circle;
    f.radius = radius;
    f.friction = 0.5f;
    return f;
}
FixtureOptions polygon(std::vector<Point> points) {
    FixtureOptions f;
    f.shape = FixtureOptions::Shape::Polygon;
    f.points = std::move(points);
    return f;
}
/// The node's own rectangle.
FixtureOptions box(bool sensor = false) {
    FixtureOptions f;
    f.isSensor = sensor;
    return f;
}

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        world.start(30);
        contacts = world.onContact([this](const Contact& c) {
            collisions.push_back(c);
            if (onCollision) onCollision(c);
        });
    }
    /// A node on the stage at (x, y), with its anchor in the centre.
    std::shared_ptr<Rect> node(const std::string& id, float x, float y, float w = 20, float h = 20) {
        auto r = stage.root().add<Rect>(w, h);
        r->id = id, r->x = x, r->y = y;
        return r;
    }
    std::shared_ptr<Rect> ball(float x, float y, bool sleepy = true) {
        auto b = node("ball", x, y);
        BodyOptions s;
        s.type = BodyType::Dynamic;
        s.fixtures.push_back(circle(10));
        s.isSleepingAllowed = sleepy;
        s.id = kBall;
        EXPECT_TRUE(world.addBody(b, s));
        return b;
    }
    /// A 300 x 20 floor whose top is at y = 400, as a polygon.
    std::shared_ptr<Rect> floor() {
        auto f = node("floor", 160, 410, 300, 20);
        BodyOptions s;
        s.fixtures.push_back(polygon({{-150, -10}, {150, -10}, {150, 10}, {-150, 10}}));
        s.id = kFloor;
        EXPECT_TRUE(world.addBody(f, s));
        return f;
    }
    /// One frame as the runtime runs it: timers and tweens, then physics.
    void frame() {
        now += kFrame;
        animator.step(now);
        world.step(kFrame);
    }
    void run(double ms) {
        for (double t = 0; t < ms - 1e-9; t += kFrame) frame();
    }

    double now = 0;
    Stage stage;
    Animator animator;
    PhysicsWorld world;
    ScopedHandle contacts;
    std::vector<Contact> collisions;  // their nodes may be gone: only the ids are read
    std::function<void(const Contact&)> onCollision;
};

TEST_F(PhysicsTest, BallFallsOntoAPolygonFloorAndRestsThere) {
    auto f = floor();
    auto b = ball(160, 100);
    run(300);
    EXPECT_GT(b->y, 100.5f);  // falling, pulled down the screen
    EXPECT_GT(world.velocity(b.get()).y, 0);
    run(3000);
    EXPECT_NEAR(b->y, 390, 1.0);  // radius 10 above the floor's top
    EXPECT_NEAR(b->x, 160, 0.5);
    EXPECT_NEAR(world.velocity(b.get()).y, 0, 1);
    EXPECT_EQ(f->y, 410);  // a static body does not move its node
    ASSERT_FALSE(collisions.empty());
    EXPECT_TRUE(collisions[0].between(kBall, kFloor));
}

TEST_F(PhysicsTest, GravityCanChangeAtAnyMomentEvenForARestingBall) {
    floor();
    auto b = ball(160, 300);
    run(4000);  // long enough for the ball to fall asleep on the floor
    ASSERT_NEAR(b->y, 390, 1.0);
    world.setGravity(0, -9.8f);
    EXPECT_FLOAT_EQ(world.gravity().y, -9.8f);
    run(1000);
    EXPECT_LT(b->y, 300);  // it went up, 4.9 m = 147 units in a second
    world.setGravity(9.8f, 0);
    const float x = b->x;
    run(500);
    EXPECT_GT(b->x, x + 20);
}

TEST_F(PhysicsTest, SensorReportsACollisionNamingBothAndStopsNothing) {
    floor();
    auto gate = node("gate", 160, 250, 200, 20);
    BodyOptions s;
    s.fixtures.push_back(box(true));
    s.id = kGate;
    ASSERT_TRUE(world.addBody(gate, s));
    auto b = ball(160, 100);
    float lastY = b->y;
    bool alwaysDown = true;
    std::size_t gateHits = 0;
    for (int i = 0; i < 80; ++i) {
        frame();
        alwaysDown = alwaysDown && b->y > lastY;
        lastY = b->y;
        for (auto& c : collisions)
            if (c.between(kGate, kBall)) ++gateHits;
        collisions.clear();
    }
    EXPECT_EQ(gateHits, 1u);
    EXPECT_TRUE(alwaysDown);  // went straight through the sensor
    EXPECT_GT(b->y, 270);
}

TEST_F(PhysicsTest, CollisionHandlerMayRemoveBodiesAndNodes) {
    floor();
    auto b = ball(160, 300);
    onCollision = [&](const Contact&) {
        if (!b) return;
        world.removeBody(b.get());
        b->removeSelf();
        b.reset();
        world.stop();
        world.start();
    };
    run(1000);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(world.bodyCount(), 0u);
}

TEST_F(PhysicsTest, StaticBodyOfAnAnimatedNodePushesARestingBall) {
    floor();
    auto b = ball(160, 300);
    run(4000);  // resting, asleep
    ASSERT_NEAR(b->x, 160, 0.5);
    auto paddle = node("paddle", 100, 380, 20, 40);
    BodyOptions s;
    s.fixtures.push_back(box());
    ASSERT_TRUE(world.addBody(paddle, s));
    animator.to(paddle, {.x = 250.0f}, {.time = 1000}).detach();
    run(1200);
    EXPECT_FLOAT_EQ(paddle->x, 250);
    EXPECT_GT(b->x, 250 + 10 + 10 - 2);  // in front of the paddle's right side
    EXPECT_NEAR(b->y, 390, 2.0);
}

TEST_F(PhysicsTest, InvalidPolygonsAreRefusedWithoutAnAbort) {
    struct Case {
        const char* what;
        std::vector<Point> points;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"square, clockwise on screen", {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, true},
        {"square, the other winding", {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}}, true},
        {"triangle", {{0, -10}, {10, 10}, {-10, 10}}, true},
        {"concave arrow", {{0, 0}, {20, -10}, {10, 0}, {20, 10}}, false},
        {"collinear", {{0, 0}, {10, 0}, {20, 0}}, false},
        {"two points", {{0, 0}, {10, 0}}, false},
        {"nine points",
         {{10, 0}, {8, 6}, {3, 10}, {-3, 10}, {-8, 6}, {-10, 0}, {-8, -6}, {-3, -10}, {5, -9}},
         false},
        {"self-intersecting", {{-10, -10}, {10, 10}, {10, -10}, {-10, 10}}, false},
        {"star winding twice", {{0, -10}, {6, 8}, {-9.5f, -3}, {9.5f, -3}, {-6, 8}}, false},
        {"two corners almost on one spot", {{0, 0}, {0.02f, 0}, {30, 30}}, false},
        {"sliver", {{0, 0}, {100, 0}, {50, 0.001f}}, false},
    };
    for (const Case& c : cases) {
        auto n = node("shape", 100, 100);
        BodyOptions s;
        s.fixtures.push_back(polygon(c.points));
        EXPECT_EQ(world.addBody(n, s), c.valid) << c.what;
        EXPECT_EQ(world.hasBody(n.get()), c.valid) << c.what;
        world.removeBody(n.get());
        n->removeSelf();
    }
    run(100);
    EXPECT_EQ(world.bodyCount(), 0u);

    // Other bad shapes.
    auto n = node("x", 0, 0);
    BodyOptions round;
    round.fixtures.push_back(circle(0));
    EXPECT_FALSE(world.addBody(n, round));
    auto g = stage.root().add<Group>();
    BodyOptions rectangle;
    rectangle.fixtures.push_back(box());
    EXPECT_FALSE(world.addBody(g, rectangle));  // a group has no rectangle
    world.stop();
    EXPECT_FALSE(world.addBody(n, rectangle));  // no running world
}

TEST_F(PhysicsTest, BodiesGoAwayWithTheirNodes) {
    floor();
    auto b = ball(100, 100);
    auto c = ball(200, 100);
    EXPECT_EQ(world.bodyCount(), 3u);
    b->removeSelf();  // off the stage
    run(100);
    EXPECT_EQ(world.bodyCount(), 2u);
    EXPECT_FALSE(world.hasBody(b.get()));
    const float stayed = b->y;
    run(500);
    EXPECT_EQ(b->y, stayed);  // no longer moved
    c.reset();
    stage.root().removeAll();  // freed
    run(100);
    EXPECT_EQ(world.bodyCount(), 0u);
    // Adding a body twice replaces the first.
    auto d = ball(100, 100);
    ball(100, 100);
    BodyOptions again;
    again.type = BodyType::Dynamic;
    again.fixtures.push_back(circle(5));
    EXPECT_TRUE(world.addBody(d, again));
    EXPECT_EQ(world.bodyCount(), 2u);
}

TEST_F(PhysicsTest, ForbiddingSleepKeepsABodyAwake) {
    world.setGravity(0, 0);
    auto sleepy = ball(100, 100, true);
    auto awake = ball(200, 100, false);
    // Slower than Box2D's sleep tolerance: a sleepy body stops after a while.
    world.setVelocity(sleepy.get(), {0.15f, 0});
    world.setVelocity(awake.get(), {0.15f, 0});
    run(3000);
    EXPECT_EQ(world.velocity(sleepy.get()).x, 0);
    EXPECT_NEAR(world.velocity(awake.get()).x, 0.15f, 1e-4);
    EXPECT_NEAR(awake->x, 200 + 0.15f * 3, 0.05f);
}

TEST_F(PhysicsTest, FixedStepsDoNotDependOnTheFrameRate) {
    auto a = ball(100, 0);
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    const float at60 = a->y;
    world.start(30);
    auto b = ball(100, 0);
    for (int i = 0; i < 30; ++i) world.step(2 * kFrame);
    EXPECT_NEAR(b->y, at60, 1e-3);
    // A long stall is not caught up in one go.
    const float before = b->y;
    world.step(5000);
    EXPECT_LT(b->y - before, 4 * world.velocity(b.get()).y / 60 + 1);
}

}  // namespace
}  // namespace oxyra
