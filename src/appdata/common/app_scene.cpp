/*
 * Applies a scene's declared bar state to the shared navigation bar on entry and takes its buttons
 * off on exit. The two handlers are linked by the remembered corner and link, so each exit undoes
 * what the entry before it put up.
 */
#include "appdata/common/app_scene.hpp"

#include "appdata/common/header.hpp"
#include "appdata/common/scene_rules.hpp"

namespace oxyra::appdata {

void AppScene::entered(const Params& params) {
    const BarState b = bar();
    auto& navigationBar = *ctx.globals.navigationBar;
    if (b.title) navigationBar.setTitle(*b.title, b.titleSize);
    if (b.backTarget) navigationBar.addBackBtn(*b.backTarget, b.backLabel);
    if (b.corner == BarState::Corner::Settings) navigationBar.addSettingsBtn();
    if (b.corner == BarState::Corner::Download) navigationBar.addDownloadBtn();
    // Remembered rather than asked again on exit, since bar() is virtual and may answer
    // differently by then.
    shownCorner_ = b.corner;
    if (b.link) navigationBar.addLinkBtn(b.link->label, b.link->onRelease);
    shownLink_ = b.link.has_value();
    if (lastSceneRule() == LastSceneRule::RemoveLast)
        applyLastSceneRule(ctx, id_);
    else
        recordLastScene(ctx, id_);
    onEntered(params);
}

void AppScene::exiting() {
    onExiting();
    auto& navigationBar = *ctx.globals.navigationBar;
    if (shownCorner_ == BarState::Corner::Settings) navigationBar.removeSettingsBtn();
    if (shownCorner_ == BarState::Corner::Download) navigationBar.removeDownloadBtn();
    // Reset so that a second exit without an entry removes nothing.
    shownCorner_ = BarState::Corner::None;
    if (shownLink_) navigationBar.removeLinkBtn();
    shownLink_ = false;
}

}  // namespace oxyra::appdata
