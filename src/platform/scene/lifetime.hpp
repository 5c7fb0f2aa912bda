#pragma once
// Lifetime: starts timers, tweens, frame callbacks, listeners, downloads and
// physics for an owner (a scene, or a module that lives as long as one) and
// ends them for it, so that no callback that captures the owner can run after
// the owner is gone.
//
//   started through            ends at
//   -------------------------  ------------------------------------------
//   after, every, tween,       end(): the owner's destruction
//   tweenFrom, onFrame,
//   download, physicsWorld,
//   alert (its onClose)
//   listen, onScreenTouch,     endListeners(): the owner's exit (a scene
//   onScreenTap,               listens only between its entry and its exit),
//   onAccelerometer,           or end(), whichever comes first
//   setAccelerometerRate
//
// The returned handles are the owner's to cancel early; it need not keep them.
// A lifetime made from a parent (a module's, from its scene's) ends its
// listeners with the parent's, and takes screen input only while the parent
// does. Screen listeners hear nothing while the lifetime takes no input (the
// scene manager closes a scene's input while it slides).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/handle.hpp"
#include "platform/display/stage.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/accelerometer.hpp"
#include "platform/input/touch.hpp"
#include "platform/native/alert.hpp"
#include "platform/net/downloader.hpp"
#include "platform/physics/world.hpp"

namespace oxyra {

/// The services a lifetime starts things with; the app's Services hands out
/// one (Services::lifetimes()).
struct LifetimeServices {
    Animator& animator;
    EventBus& events;
    Stage& stage;
    Accelerometer& accelerometer;
    net::Downloader& downloader;
    Alerts& alerts;
    /// Steps a physics world every frame until the handle is cancelled.
    std::function<Handle(PhysicsWorld&)> stepPhysics;
};

class Lifetime {
public:
    /// Unbound: binding to the services comes later (scenes are bound by the
    /// scene manager before their create handler runs).
    Lifetime() = default;
    explicit Lifetime(LifetimeServices& services) : services_(&services) {}
    /// Shares the parent's services; see the header comment.
    explicit Lifetime(Lifetime& parent);
    ~Lifetime();
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    void bind(LifetimeServices& services) { services_ = &services; }
    [[nodiscard]] bool bound() const { return services_ != nullptr; }

    Handle after(double ms, std::function<void()> fn);
    Handle every(double ms, std::function<void(int)> fn, int iterations = 0);
    Handle tween(const NodePtr& node, TweenProps to, TweenOptions opt = {});
    Handle tweenFrom(const NodePtr& node, TweenProps from, TweenOptions opt = {});
    Handle onFrame(std::function<void(const FrameEvent&)> fn);
    Handle download(const std::string& url, const std::filesystem::path& destination,
                    net::DownloadCallback onEnd, net::Body body = net::Body::Any);
    /// Shows an alert; once the lifetime has ended, closing it calls nothing.
    void alert(AlertOptions options);
    /// The owner's physics world, made (and stepped every frame) on first use.
    /// Its gravity is its own, so nothing is left changed for other scenes.
    PhysicsWorld& physicsWorld();

    template <class P, class F>
    Handle listen(EventKey<P> key, F&& fn) {
        return untilExit(events().add(key, std::forward<F>(fn)));
    }
    Handle onScreenTouch(std::function<bool(const TouchEvent&)> fn);
    Handle onScreenTap(std::function<bool(const TapEvent&)> fn);
    Handle onAccelerometer(std::function<void(const AccelerometerEvent&)> fn);
    /// Sets the app's accelerometer rate; the rate before comes back when the
    /// listeners end.
    void setAccelerometerRate(double hz);

    /// While false, screen listeners started here hear nothing.
    void setTakesInput(bool on) { takesInput_ = on; }
    [[nodiscard]] bool takesInput() const { return takesInput_ && (!parent_ || parent_->takesInput()); }

    /// Ends the listeners (and those of child lifetimes), restoring the rate.
    void endListeners();
    /// Ends everything, the physics world included.
    void end();

private:
    /// The services; only once bound (a programming error before).
    [[nodiscard]] LifetimeServices& services() const;
    EventBus& events() const;
    Handle untilExit(Handle h) { return listeners_.add(h); }
    Handle untilEnd(Handle h) { return running_.add(h); }

    LifetimeServices* services_ = nullptr;
    Lifetime* parent_ = nullptr;
    std::vector<Lifetime*> children_;
    HandleBag running_, listeners_;
    std::optional<double> savedRate_;
    std::unique_ptr<PhysicsWorld> world_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // what alert callbacks check
    ScopedHandle worldStep_;
    bool takesInput_ = true;
};

}  // namespace oxyra
