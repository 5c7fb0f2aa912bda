/*
 * Each start call goes to a bound service, and the handle that comes back is filed in one of two
 * bags: listeners_, emptied by endListeners(), or running_, emptied by end(). Alerts are guarded
 * by a token instead, and the physics world has its own step handle. end() runs endListeners()
 * first, and the destructor runs end(), so both may run more than once.
 */
#include "platform/scene/lifetime.hpp"

#include <algorithm>
#include <stdexcept>

namespace oxyra {

// The services pointer is copied here, so a child made from an unbound parent needs its own
// bind().
Lifetime::Lifetime(Lifetime& parent) : services_(parent.services_), parent_(&parent) {
    parent.children_.push_back(this);
}

Lifetime::~Lifetime() {
    end();
    // A child may outlive its parent; clearing the link keeps its takesInput() and destructor off
    // freed memory.
    for (Lifetime* c : children_) c->parent_ = nullptr;
    if (parent_) std::erase(parent_->children_, this);
}

LifetimeServices& Lifetime::services() const {
    if (!services_) throw std::logic_error("Lifetime used before it was bound to the services");
    return *services_;
}

EventBus& Lifetime::events() const { return services().events; }

Handle Lifetime::after(double ms, std::function<void()> fn) {
    return untilEnd(services().animator.after(ms, std::move(fn)));
}

Handle Lifetime::every(double ms, std::function<void(int)> fn, int iterations) {
    return untilEnd(services().animator.every(ms, std::move(fn), iterations));
}

Handle Lifetime::tween(const NodePtr& node, TweenProps to, TweenOptions opt) {
    return untilEnd(services().animator.to(node, to, std::move(opt)));
}

Handle Lifetime::tweenFrom(const NodePtr& node, TweenProps from, TweenOptions opt) {
    return untilEnd(services().animator.from(node, from, std::move(opt)));
}

Handle Lifetime::onFrame(std::function<void(const FrameEvent&)> fn) {
    return untilEnd(services().animator.onFrame(std::move(fn)));
}

Handle Lifetime::download(const std::string& url, const std::filesystem::path& destination,
                          net::DownloadCallback onEnd, net::Body body) {
    return untilEnd(services().downloader.get(url, destination, std::move(onEnd), body));
}

void Lifetime::alert(AlertOptions options) {
    if (options.onClose) {
        // Holds the token only weakly, so that replacing alive_ in end() makes it expire.
        options.onClose = [alive = std::weak_ptr<int>(alive_), fn = std::move(options.onClose)](int button) {
            if (!alive.expired()) fn(button);
        };
    }
    services().alerts.show(std::move(options));
}

PhysicsWorld& Lifetime::physicsWorld() {
    if (!world_) {
        world_ = std::make_unique<PhysicsWorld>();
        worldStep_ = services().stepPhysics(*world_);
    }
    return *world_;
}

Handle Lifetime::onScreenTouch(std::function<bool(const TouchEvent&)> fn) {
    // While input is closed this returns false without calling fn.
    return untilExit(services().stage.addTouchListener(
        [this, fn = std::move(fn)](const TouchEvent& ev) { return takesInput() && fn(ev); }));
}

Handle Lifetime::onScreenTap(std::function<bool(const TapEvent&)> fn) {
    return untilExit(services().stage.addTapListener(
        [this, fn = std::move(fn)](const TapEvent& ev) { return takesInput() && fn(ev); }));
}

Handle Lifetime::onAccelerometer(std::function<void(const AccelerometerEvent&)> fn) {
    // Unlike the screen listeners, this one is not gated by takesInput().
    return untilExit(services().accelerometer.addListener(std::move(fn)));
}

void Lifetime::setAccelerometerRate(double hz) {
    Accelerometer& a = services().accelerometer;
    // Only the first call saves: with 10 before, then 60 and 100 set, 10 comes back.
    if (!savedRate_) savedRate_ = a.rate();
    a.setRate(hz);
}

void Lifetime::endListeners() {
    listeners_.clear();
    // Children lose only their listeners here; their timers and worlds run on.
    for (Lifetime* c : children_) c->endListeners();
    if (savedRate_ && services_) services_->accelerometer.setRate(*savedRate_);
    savedRate_.reset();
}

void Lifetime::end() {
    endListeners();
    running_.clear();
    alive_ = std::make_shared<int>(0);  // alerts still open call nothing of the old owner
    // The stepper holds a reference to the world, so it must stop before the world is freed.
    worldStep_.cancel();
    world_.reset();
}

}  // namespace oxyra
