#pragma once
// Builds, shows and removes scenes by identifier.
//
// gotoScene(id): builds the scene if it is not alive (create), then
//   outgoing exiting (then its listeners end) -> incoming aboutToEnter ->
//   the slide -> outgoing exited (its view hidden) -> incoming entered;
// at the end both views' transforms are reset. Slide::Left brings the new
// scene in from the right while the old one leaves to the left; Slide::Right
// the reverse; Slide::None switches at the next frame. A gotoScene during a
// running transition first completes that transition. Neither scene takes
// touches or taps while the slide runs: the outgoing one from its exiting on,
// the incoming one until it has entered.
//
// removeScene(id) detaches the scene at once and destroys it at the end of the
// frame (collect()), never inside the caller's callback. Removing a scene that
// is sliding first completes the transition.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/slide.hpp"

namespace oxyra {

struct GotoOptions {
    Slide effect = Slide::None;
    double time = 500;  ///< ms
    Params params = Params::object();
};

class SceneManager {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    /// Scenes' lifetimes are bound to `services` (tests of the bare manager pass none).
    SceneManager(Group& layer, Animator& animator, float contentWidth, LifetimeServices* services = nullptr);
    ~SceneManager();

    void registerScene(const std::string& id, Factory factory);
    [[nodiscard]] bool isRegistered(const std::string& id) const { return factories_.count(id) != 0; }
    /// The identifiers of every registered scene, in alphabetical order.
    [[nodiscard]] std::vector<std::string> registered() const;

    /// False (with a log line) when the identifier is unknown, the scene is
    /// already on screen, or it could not be built (its factory or create
    /// handler threw, or create removed it); nothing changes then.
    bool gotoScene(const std::string& id, GotoOptions opt = {});
    /// Removes a live scene; harmless for unknown or already removed ones.
    void removeScene(const std::string& id);
    /// Destroys removed scenes. The frame loop calls it once per frame.
    void collect();
    /// Removes and destroys every scene (at shutdown).
    void clear();

    /// The identifier of the scene on screen (the target of a running transition).
    [[nodiscard]] const std::string& current() const { return current_; }
    [[nodiscard]] Scene* find(const std::string& id) const;
    [[nodiscard]] bool inTransition() const { return transition_.active; }
    [[nodiscard]] std::vector<std::string> liveScenes() const;

private:
    struct Transition {
        bool active = false;
        std::string from, to;
        Params params;
        ScopedHandle inTween, outTween;
    };
    void finishTransition();
    Scene* build(const std::string& id, const Factory& factory, const Params& params);
    static void setInput(Scene& s, bool on);

    Group& layer_;
    Animator& animator_;
    float width_;
    LifetimeServices* services_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::unique_ptr<Scene>> live_;
    std::vector<std::unique_ptr<Scene>> removed_;
    std::string current_;
    Transition transition_;
};

}  // namespace oxyra
