#pragma once
// A scene: one screen of the app, with its own view group and the lifetime of
// everything it started. The scene manager calls the six handlers:
//   create        the scene is built (its view exists, off screen or hidden)
//   aboutToEnter  the transition into it is about to start
//   entered       the transition into it has ended
//   exiting       the transition out of it begins; right after this handler
//                 the listeners it started end
//   exited        the transition out of it has ended
//   destroyed     it was removed; right after this everything it started is
//                 cancelled and the scene object and its view are freed
// A scene takes touches and taps only between entered and exiting.
#include <memory>

#include "platform/display/group.hpp"
#include "platform/scene/lifetime.hpp"
#include "platform/scene/params.hpp"

namespace oxyra {

class SceneManager;

class Scene {
public:
    Scene() : view_(std::make_shared<Group>()) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene() = default;

    [[nodiscard]] Group& view() { return *view_; }
    [[nodiscard]] const GroupPtr& viewPtr() const { return view_; }
    /// Starts what outlives a call, for this scene (see lifetime.hpp).
    [[nodiscard]] Lifetime& lifetime() { return lifetime_; }

    virtual void create(const Params&) {}
    virtual void aboutToEnter(const Params&) {}
    virtual void entered(const Params&) {}
    virtual void exiting() {}
    virtual void exited() {}
    virtual void destroyed() {}

protected:
    // The scene's own ways to start things; all end with the scene.
    Handle after(double ms, std::function<void()> fn) { return lifetime_.after(ms, std::move(fn)); }
    Handle every(double ms, std::function<void(int)> fn, int n = 0) {
        return lifetime_.every(ms, std::move(fn), n);
    }
    Handle tween(const NodePtr& node, TweenProps to, TweenOptions opt = {}) {
        return lifetime_.tween(node, to, std::move(opt));
    }
    Handle tweenFrom(const NodePtr& node, TweenProps from, TweenOptions opt = {}) {
        return lifetime_.tweenFrom(node, from, std::move(opt));
    }
    Handle onFrame(std::function<void(const FrameEvent&)> fn) { return lifetime_.onFrame(std::move(fn)); }
    template <class P, class F>
    Handle listen(EventKey<P> key, F&& fn) {
        return lifetime_.listen(key, std::forward<F>(fn));
    }

private:
    friend class SceneManager;
    GroupPtr view_;
    Lifetime lifetime_;
};

}  // namespace oxyra
