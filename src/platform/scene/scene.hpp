#pragma once
// A scene: one screen of the app, with its own view group and the handles of
// everything it started. The scene manager calls the six handlers:
//   create        the scene is built (its view exists, off screen or hidden)
//   aboutToEnter  the transition into it is about to start
//   entered       the transition into it has ended
//   exiting       the transition out of it begins
//   exited        the transition out of it has ended
//   destroyed     it was removed; right after this the scene object, its view
//                 and its handle bag (cancelling what it started) are freed
#include <nlohmann/json.hpp>

#include <memory>

#include "platform/core/handle.hpp"
#include "platform/display/group.hpp"

namespace oxyra {

/// Transition parameters handed from scene to scene.
using Params = nlohmann::json;

class Scene {
public:
    Scene() : view_(std::make_shared<Group>()) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene() = default;

    [[nodiscard]] Group& view() { return *view_; }
    [[nodiscard]] const GroupPtr& viewPtr() const { return view_; }
    /// Everything in here is cancelled when the scene is destroyed.
    [[nodiscard]] HandleBag& handles() { return handles_; }

    virtual void create(const Params&) {}
    virtual void aboutToEnter(const Params&) {}
    virtual void entered(const Params&) {}
    virtual void exiting() {}
    virtual void exited() {}
    virtual void destroyed() {}

private:
    GroupPtr view_;
    HandleBag handles_;
};

}  // namespace oxyra
