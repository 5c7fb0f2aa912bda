#pragma once
// The base of the app's scenes: the scene handlers plus the app context, the
// scene's identifier, and what the navigation bar shows while it is on screen.
//
// When the scene has entered, the base applies, in this order: the bar's title
// (and its size), the back button (target and label), the corner button, the
// link button, the lastScene rule; then it calls onEntered(). When the scene
// begins to leave, it calls onExiting(), then takes its corner and link
// buttons away again.
#include <functional>
#include <optional>
#include <string>

#include "appdata/app_context.hpp"
#include "platform/scene/scene.hpp"

namespace oxyra::appdata {

/// A labelled button at the right of the bar, for a second view of a scene.
struct BarLink {
    std::string label;                ///< translation key
    std::function<bool()> onRelease;  ///< false: it could not leave, the button stays usable
};

/// The navigation bar's state that a scene declares.
struct BarState {
    enum class Corner { None, Settings, Download };
    std::optional<std::string> title = {};  ///< translation key; unset leaves the title alone
    std::optional<float> titleSize = {};
    std::optional<std::string> backTarget = {};  ///< a scene identifier: the back button leads there
    std::string backLabel = "Back";              ///< translation key
    Corner corner = Corner::None;
    std::optional<BarLink> link = {};  ///< taken away again when the scene leaves
};

/// How the scene applies the lastScene rule once it has entered.
enum class LastSceneRule {
    RemoveLast,  ///< remove the scene stored under lastScene, then store its own identifier
    RecordOnly,  ///< store its own identifier only: the scene it came from stays alive
};

class AppScene : public Scene {
public:
    AppScene(AppContext& context, std::string id) : ctx(context), id_(std::move(id)) {}

    [[nodiscard]] const std::string& id() const { return id_; }

    void entered(const Params& params) final;
    void exiting() final;

protected:
    /// Called once per entry, before the bar is applied (so it may depend on
    /// what create() found).
    [[nodiscard]] virtual BarState bar() const { return {}; }
    [[nodiscard]] virtual LastSceneRule lastSceneRule() const { return LastSceneRule::RemoveLast; }
    virtual void onEntered(const Params&) {}
    virtual void onExiting() {}

    AppContext& ctx;
    Services& rt() { return ctx.rt; }

private:
    std::string id_;
    BarState::Corner shownCorner_ = BarState::Corner::None;
    bool shownLink_ = false;
};

}  // namespace oxyra::appdata
