#pragma once
#include <string>

#include "appdata/app_context.hpp"

namespace oxyra::appdata {

/// The lastScene rule, run by a scene once it has entered: remove the scene
/// stored under `lastScene` (logging "Removing scene " + its identifier), then
/// store this scene's own identifier there.
void applyLastSceneRule(AppContext& ctx, const std::string& ownId);

/// The variant of the scenes that leave the scene they came from alive: only
/// store the own identifier under `lastScene`.
void recordLastScene(AppContext& ctx, const std::string& ownId);

}  // namespace oxyra::appdata
