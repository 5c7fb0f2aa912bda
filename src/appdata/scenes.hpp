#pragma once
#include "appdata/app_context.hpp"

namespace oxyra::appdata {

/// Registers every scene of the app with the scene manager.
void registerScenes(AppContext& ctx);

}  // namespace oxyra::appdata
