/*
 * Sets the menu's back target and corner, and picks the last-scene rule by the scene the user came
 * from.
 */
#include "appdata/main/course_material/blood_gas.hpp"

#include "appdata/common/keys.hpp"

namespace oxyra::appdata::course_material {

BarState BloodGasMenu::bar() const {
    return {.backTarget = AppConfig::Scenes::courseMaterial, .corner = BarState::Corner::Download};
}

LastSceneRule BloodGasMenu::lastSceneRule() const {
    // With no scene stored yet, the rule is RecordOnly and nothing is removed.
    const bool fromPage = ctx.gamestate.has(keys::lastScene) &&
                          ctx.gamestate.get(keys::lastScene) == AppConfig::Scenes::courseContent;
    return fromPage ? LastSceneRule::RemoveLast : LastSceneRule::RecordOnly;
}

}  // namespace oxyra::appdata::course_material
