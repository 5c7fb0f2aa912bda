/*
 * Moves scenes from a factory through live_ to removed_, and runs at most one slide between two of
 * them at a time. gotoScene() builds or reuses the target and starts the tweens;
 * finishTransition() completes the slide, called by the incoming tween or early by another
 * request. Scenes are looked up again by identifier after handlers run, because a handler may
 * remove scenes. Destruction waits for collect().
 */
#include "platform/scene/scene_manager.hpp"

#include <exception>

#include "platform/core/log.hpp"

namespace oxyra {

SceneManager::SceneManager(Group& layer, Animator& animator, float contentWidth, LifetimeServices* services)
    : layer_(layer), animator_(animator), width_(contentWidth), services_(services) {}

// The two flags are separate and must change together: one is on the view, the other gates the
// screen listeners of the lifetime and its children.
void SceneManager::setInput(Scene& s, bool on) {
    s.view().takesInput = on;
    s.lifetime().setTakesInput(on);
}

Scene* SceneManager::build(const std::string& id, const Factory& factory, const Params& params) {
    try {
        auto scene = factory();
        if (!scene) {
            logLine("Scene manager: could not build " + id);
            return nullptr;
        }
        Scene* s = scene.get();
        if (services_) s->lifetime_.bind(*services_);
        // Registered before create() runs, so that create() can find or remove its own scene and
        // the catch block can remove a half-built one.
        live_[id] = std::move(scene);
        layer_.insert(s->viewPtr());
        s->view().isVisible = false;
        setInput(*s, false);
        s->create(params);
        return find(id) == s ? s : nullptr;  // create may remove its own scene
    } catch (const std::exception& e) {
        logLine("Scene manager: could not build " + id + ": " + e.what());
        removeScene(id);
        return nullptr;
    }
}

SceneManager::~SceneManager() { clear(); }

void SceneManager::clear() {
    // Cleared first, so the slide is dropped without running exited or entered.
    transition_.active = false;
    transition_.inTween.cancel();
    transition_.outTween.cancel();
    for (auto& [id, s] : live_) {
        s->viewPtr()->removeSelf();
        removed_.push_back(std::move(s));
    }
    live_.clear();
    current_.clear();
    collect();
}

void SceneManager::registerScene(const std::string& id, Factory factory) {
    factories_[id] = std::move(factory);
}

Scene* SceneManager::find(const std::string& id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second.get();
}

std::vector<std::string> SceneManager::registered() const {
    std::vector<std::string> ids;
    for (const auto& [id, f] : factories_) ids.push_back(id);
    return ids;
}

std::vector<std::string> SceneManager::liveScenes() const {
    std::vector<std::string> ids;
    for (const auto& [id, s] : live_) ids.push_back(id);
    return ids;
}

bool SceneManager::gotoScene(const std::string& id, GotoOptions opt) {
    if (transition_.active) finishTransition();
    auto f = factories_.find(id);
    if (f == factories_.end()) {
        logLine("Scene manager: unknown scene identifier " + id);
        return false;
    }
    if (id == current_ && find(id)) {
        logLine("Scene manager: " + id + " is already on screen");
        return false;
    }
    Scene* incoming = find(id);
    if (!incoming) {
        incoming = build(id, f->second, opt.params);
        if (!incoming) return false;
    } else {
        layer_.insert(incoming->viewPtr());  // in front of the outgoing one
        setInput(*incoming, false);
    }
    // Looked up only after build(), because the create handler may have removed the current scene.
    Scene* outgoing = find(current_);
    const std::string from = outgoing ? current_ : std::string();
    current_ = id;

    if (outgoing) {
        setInput(*outgoing, false);
        outgoing->exiting();
        outgoing->lifetime_.endListeners();
    }
    incoming->aboutToEnter(opt.params);

    transition_.active = true;
    transition_.from = from;
    transition_.to = id;
    transition_.params = opt.params;
    incoming->view().isVisible = true;

    // With Slide::Left and a width of 480 the incoming view starts at 480 and the outgoing one
    // heads for -480. With Slide::None dir is 0, and a tween of zero duration still leads to
    // finishTransition().
    const float dir = opt.effect == Slide::Left ? 1.0f : opt.effect == Slide::Right ? -1.0f : 0.0f;
    const double time = dir != 0 ? opt.time : 0;
    incoming->view().x = dir * width_;
    if (outgoing && dir != 0)
        transition_.outTween = animator_.to(outgoing->viewPtr(), {.x = -dir * width_},
                                            {.time = time, .easing = Easing::OutQuad});
    transition_.inTween =
        animator_.to(incoming->viewPtr(), {.x = 0.0f},
                     {.time = time, .easing = Easing::OutQuad, .onComplete = [this] { finishTransition(); }});
    return true;
}

void SceneManager::finishTransition() {
    if (!transition_.active) return;
    // Cleared before any handler runs, so that a gotoScene() or removeScene() inside one doesn't
    // complete this slide a second time.
    transition_.active = false;
    transition_.inTween.cancel();
    transition_.outTween.cancel();
    // Copied because a handler may start a new transition, which overwrites transition_.
    const std::string from = transition_.from, to = transition_.to;
    const Params params = transition_.params;
    // Both views get their whole transform back, whatever a scene did to it.
    auto reset = [](Group& v) {
        v.x = v.y = v.rotation = 0;
        v.xScale = v.yScale = v.alpha = 1;
    };
    if (Scene* out = find(from); out && from != to) {
        out->view().isVisible = false;
        reset(out->view());
        out->exited();
    }
    // Searched only now, since the exited handler above may have removed this scene.
    if (Scene* in = find(to)) {
        reset(in->view());
        setInput(*in, true);
        in->entered(params);
    }
}

void SceneManager::removeScene(const std::string& id) {
    if (live_.find(id) == live_.end()) return;
    // A slide that involves the scene ends first; without its view the slide's
    // tween would stop silently and the transition would never finish.
    if (transition_.active && (id == transition_.from || id == transition_.to)) finishTransition();
    auto it = live_.find(id);
    if (it == live_.end()) return;  // the completion removed it already
    it->second->viewPtr()->removeSelf();
    // Ownership moves to removed_, so the object stays valid for a handler of its own that asked
    // for the removal.
    removed_.push_back(std::move(it->second));
    live_.erase(it);
    if (id == current_) current_.clear();
}

void SceneManager::collect() {
    while (!removed_.empty()) {
        // Taken out as a batch because destroyed() may remove further scenes, which would grow
        // removed_ during the iteration; the outer loop then collects those too.
        auto batch = std::move(removed_);
        removed_.clear();
        for (auto& s : batch) {
            s->destroyed();
            // Ended while the scene is still whole: a derived scene's members are destroyed before
            // the base's lifetime_, so callbacks must be cancelled first.
            s->lifetime_.end();
        }
        // The scene objects, their views and everything in them go here.
    }
}

}  // namespace oxyra
