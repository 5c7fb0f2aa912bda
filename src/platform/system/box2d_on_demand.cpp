// Box2D, loaded when the first physics world starts instead of at start-up.
//
// libbox2d is the one library the app maps at start that needs libstdc++ as a
// shared library: without it an optimised build links libstdc++ into the
// executable (see CMakeLists.txt), and the dynamic loader no longer binds
// libstdc++'s 1,800 symbols at every start. That was a tenth of the headless
// start-up to the first frame, and the first screens simulate nothing.
//
// So the app links no Box2D: each Box2D function it calls is defined here and
// forwards to the real one, which the first call loads with dlopen. A function
// the physics starts to use must be added below (the link says which one is
// missing), and so must every virtual function of a shape the app builds
// itself: its vtable is made here. Without an installed Box2D the app ends
// with a message when a world starts. The browser build links Box2D itself.
#ifndef __EMSCRIPTEN__

#include <box2d/box2d.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* library() {
    static void* const handle = [] {
        void* h = dlopen("libbox2d.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "oxyra: cannot load Box2D: %s\n", dlerror());
            std::abort();
        }
        return h;
    }();
    return handle;
}

/// The real function of that linkage name; `F` takes the object first, as the
/// C++ ABI passes `this`.
template <class F>
F* real(const char* linkageName) {
    void* f = dlsym(library(), linkageName);
    if (!f) {
        std::fprintf(stderr, "oxyra: Box2D has no %s\n", linkageName);
        std::abort();
    }
    return reinterpret_cast<F*>(f);
}

}  // namespace

// Calls the real function `name` of type `F` with `args`, looked up once.
#define OXYRA_BOX2D_FORWARD(name, F, ...)            \
    static auto* const fn = real<F>(name);         \
    return fn(__VA_ARGS__)

// A constructor or destructor written as one would build or take apart the
// members itself: these two are plain functions under the linkage names.
namespace oxyra::box2d_on_demand {
void constructWorld(b2World* world, const b2Vec2& gravity) __asm__("_ZN7b2WorldC1ERK6b2Vec2");
void destroyWorld(b2World* world) __asm__("_ZN7b2WorldD1Ev");

void constructWorld(b2World* world, const b2Vec2& gravity) {
    OXYRA_BOX2D_FORWARD("_ZN7b2WorldC1ERK6b2Vec2", void(b2World*, const b2Vec2&), world, gravity);
}
void destroyWorld(b2World* world) { OXYRA_BOX2D_FORWARD("_ZN7b2WorldD1Ev", void(b2World*), world); }
}  // namespace oxyra::box2d_on_demand

const b2Vec2 b2Vec2_zero(0.0f, 0.0f);

b2Body* b2World::CreateBody(const b2BodyDef* def) {
    OXYRA_BOX2D_FORWARD("_ZN7b2World10CreateBodyEPK9b2BodyDef", b2Body*(b2World*, const b2BodyDef*), this, def);
}
void b2World::DestroyBody(b2Body* body) {
    OXYRA_BOX2D_FORWARD("_ZN7b2World11DestroyBodyEP6b2Body", void(b2World*, b2Body*), this, body);
}
void b2World::SetContactListener(b2ContactListener* listener) {
    OXYRA_BOX2D_FORWARD("_ZN7b2World18SetContactListenerEP17b2ContactListener",
                        void(b2World*, b2ContactListener*), this, listener);
}
void b2World::Step(float timeStep, int32 velocityIterations, int32 positionIterations) {
    OXYRA_BOX2D_FORWARD("_ZN7b2World4StepEfii", void(b2World*, float, int32, int32), this, timeStep,
                        velocityIterations, positionIterations);
}

b2Fixture* b2Body::CreateFixture(const b2FixtureDef* def) {
    OXYRA_BOX2D_FORWARD("_ZN6b2Body13CreateFixtureEPK12b2FixtureDef", b2Fixture*(b2Body*, const b2FixtureDef*),
                        this, def);
}
void b2Body::SetType(b2BodyType type) {
    OXYRA_BOX2D_FORWARD("_ZN6b2Body7SetTypeE10b2BodyType", void(b2Body*, b2BodyType), this, type);
}

void b2PolygonShape::Set(const b2Vec2* points, int32 count) {
    OXYRA_BOX2D_FORWARD("_ZN14b2PolygonShape3SetEPK6b2Vec2i", void(b2PolygonShape*, const b2Vec2*, int32), this,
                        points, count);
}
void b2PolygonShape::SetAsBox(float hx, float hy, const b2Vec2& center, float angle) {
    OXYRA_BOX2D_FORWARD("_ZN14b2PolygonShape8SetAsBoxEffRK6b2Vec2f",
                        void(b2PolygonShape*, float, float, const b2Vec2&, float), this, hx, hy, center, angle);
}

// The shapes' virtual functions, for the vtables of the shapes the app builds.
#define OXYRA_BOX2D_SHAPE(Shape, mangled)                                                                     \
    b2Shape* Shape::Clone(b2BlockAllocator* allocator) const {                                              \
        OXYRA_BOX2D_FORWARD("_ZNK" mangled "5CloneEP16b2BlockAllocator",                                    \
                            b2Shape*(const Shape*, b2BlockAllocator*), this, allocator);                      \
    }                                                                                                         \
    int32 Shape::GetChildCount() const {                                                                      \
        OXYRA_BOX2D_FORWARD("_ZNK" mangled "13GetChildCountEv", int32(const Shape*), this);                 \
    }                                                                                                         \
    bool Shape::TestPoint(const b2Transform& transform, const b2Vec2& p) const {                             \
        OXYRA_BOX2D_FORWARD("_ZNK" mangled "9TestPointERK11b2TransformRK6b2Vec2",                           \
                            bool(const Shape*, const b2Transform&, const b2Vec2&), this, transform, p);       \
    }                                                                                                         \
    bool Shape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform, \
                        int32 childIndex) const {                                                             \
        OXYRA_BOX2D_FORWARD("_ZNK" mangled "7RayCastEP15b2RayCastOutputRK14b2RayCastInputRK11b2Transformi", \
                            bool(const Shape*, b2RayCastOutput*, const b2RayCastInput&, const b2Transform&,  \
                                 int32),                                                                      \
                            this, output, input, transform, childIndex);                                     \
    }                                                                                                         \
    void Shape::ComputeAABB(b2AABB* aabb, const b2Transform& transform, int32 childIndex) const {           \
        OXYRA_BOX2D_FORWARD("_ZNK" mangled "11ComputeAABBEP6b2AABBRK11b2Transformi",                        \
                            void(const Shape*, b2AABB*, const b2Transform&, int32), this, aabb, transform,    \
                            childIndex);                                                                      \
    }                                                                                                         \
    void Shape::ComputeMass(b2MassData* massData, float density) const {                                     \
        OXYRA_BOX2D_FORWARD("_ZNK" mangled "11ComputeMassEP10b2MassDataf",                                  \
                            void(const Shape*, b2MassData*, float), this, massData, density);                 \
    }

OXYRA_BOX2D_SHAPE(b2CircleShape, "13b2CircleShape")
OXYRA_BOX2D_SHAPE(b2PolygonShape, "14b2PolygonShape")

#endif  // __EMSCRIPTEN__
