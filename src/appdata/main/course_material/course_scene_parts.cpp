/*
 * Helpers for the scenes that wait on image downloads: they place a loading picture, turn it and
 * lead back to the course menu.
 */
#include "appdata/main/course_material/course_scene_parts.hpp"

#include <cmath>

namespace oxyra::appdata::course_material {

namespace {
constexpr const char* kLoadingImage = "images/common/icons/loading.png";
constexpr float kLoadingSize = 69;
constexpr float kDegreesPerFrame = 5;
}  // namespace

std::shared_ptr<Image> newLoadingIndicator(AppContext& ctx, Group& parent) {
    auto indicator = ctx.rt.display.newImage(&parent, kLoadingImage, kLoadingSize, kLoadingSize);
    indicator->x = ctx.globals.halfW, indicator->y = ctx.globals.halfH;
    return indicator;
}

Handle turnEachFrame(Lifetime& owner, const std::shared_ptr<Image>& indicator) {
    // The callback shares ownership of the picture, so it stays valid for as long as the callback
    // exists.
    return owner.onFrame([indicator](const FrameEvent&) {
        // 355 + 5 wraps to 0, which keeps the angle below 360; a full turn takes 72 frames.
        indicator->rotation = std::fmod(indicator->rotation + kDegreesPerFrame, 360.0f);
    });
}

void goToCourseMenu(AppContext& ctx) {
    ctx.rt.scenes.gotoScene(etc::config::AppConfig::Scenes::courseMaterial,
                            {ctx.app.transitions.scenes.back, ctx.app.transitions.duration.sceneBack});
}

}  // namespace oxyra::appdata::course_material
