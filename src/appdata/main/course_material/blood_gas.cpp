#include "appdata/main/course_material/blood_gas.hpp"

#include "appdata/common/helper.hpp"
#include "appdata/common/keys.hpp"

namespace oxyra::appdata::course_material {

void BloodGasMenu::create(const Params& params) {
    CourseMenu::create(params);
    // The entry that opened the menu names it; without one, the course's title.
    const auto content = param<nlohmann::json>(params, "content");
    const auto entry = content ? parseEntry(*content) : std::nullopt;
    title_ = entry ? entry->label : helper::L(ctx, ctx.app.titles.courseMaterial);
}

BarState BloodGasMenu::bar() const {
    // The label is translated already, and a translated text is its own translation.
    return {.title = title_,
            .backTarget = AppConfig::Scenes::courseMaterial,
            .corner = BarState::Corner::Download};
}

LastSceneRule BloodGasMenu::lastSceneRule() const {
    // With no scene stored yet, the rule is RecordOnly and nothing is removed.
    const bool fromPage = ctx.gamestate.has(keys::lastScene) &&
                          ctx.gamestate.get(keys::lastScene) == AppConfig::Scenes::courseContent;
    return fromPage ? LastSceneRule::RemoveLast : LastSceneRule::RecordOnly;
}

}  // namespace oxyra::appdata::course_material
