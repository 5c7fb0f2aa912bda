/*
 * Tracks the last entered scene in the game state and, under one of its two rules, removes the
 * scene before it.
 */
#include "appdata/common/scene_rules.hpp"

#include "appdata/common/keys.hpp"

namespace oxyra::appdata {

void applyLastSceneRule(AppContext& ctx, const std::string& ownId) {
    const nlohmann::json last = ctx.gamestate.get(keys::lastScene);
    // A value that is not a string becomes an empty id, which removes nothing.
    const std::string id = last.is_string() ? last.get<std::string>() : std::string();
    ctx.log("Removing scene " + id);
    if (!id.empty() && id != ownId) ctx.rt.scenes.removeScene(id);  // never itself
    recordLastScene(ctx, ownId);
}

void recordLastScene(AppContext& ctx, const std::string& ownId) { ctx.gamestate.set(keys::lastScene, ownId); }

}  // namespace oxyra::appdata
