#include "platform/scene/scene_manager.hpp"

#include "platform/core/log.hpp"

namespace oxyra {

SceneManager::SceneManager(Group& layer, Animator& animator, float contentWidth)
    : layer_(layer), animator_(animator), width_(contentWidth) {}

SceneManager::~SceneManager() { clear(); }

void SceneManager::clear() {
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
        auto scene = f->second();
        incoming = scene.get();
        live_[id] = std::move(scene);
        layer_.insert(incoming->viewPtr());
        incoming->view().isVisible = false;
        incoming->create(opt.params);
        if (find(id) != incoming) return false;  // create removed its own scene
    } else {
        layer_.insert(incoming->viewPtr());  // in front of the outgoing one
    }
    Scene* outgoing = find(current_);
    const std::string from = outgoing ? current_ : std::string();
    current_ = id;

    if (outgoing) outgoing->exiting();
    incoming->aboutToEnter(opt.params);

    transition_.active = true;
    transition_.from = from;
    transition_.to = id;
    transition_.params = opt.params;
    incoming->view().isVisible = true;

    float dir = 0;
    if (opt.effect == "slideLeft") dir = 1;
    if (opt.effect == "slideRight") dir = -1;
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
    transition_.active = false;
    transition_.inTween.cancel();
    transition_.outTween.cancel();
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
    if (Scene* in = find(to)) {
        reset(in->view());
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
    removed_.push_back(std::move(it->second));
    live_.erase(it);
    if (id == current_) current_.clear();
}

void SceneManager::collect() {
    while (!removed_.empty()) {
        auto batch = std::move(removed_);
        removed_.clear();
        for (auto& s : batch) {
            s->destroyed();
            s->handles().clear();
        }
        // The scene objects, their views and everything in them go here.
    }
}

}  // namespace oxyra
