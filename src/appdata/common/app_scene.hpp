#pragma once
// The base of the app's scenes: the scene handlers plus the app context.
#include "appdata/app_context.hpp"
#include "platform/scene/scene.hpp"

namespace oxyra::appdata {

class AppScene : public Scene {
public:
    explicit AppScene(AppContext& ctx) : ctx(ctx) {}

protected:
    AppContext& ctx;
    Runtime& rt() { return ctx.rt; }
};

}  // namespace oxyra::appdata
