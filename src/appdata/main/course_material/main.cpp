/*
 * Describes the navigation bar of the course-material main menu, with a title size chosen by
 * language, while the list and its row handling come from CourseMenu.
 */
#include "appdata/main/course_material/main.hpp"

namespace oxyra::appdata::course_material {

float CourseMaterialMenu::titleSize(const AppContext& ctx) {
    const std::string& l = ctx.globals.LANGUAGE;
    if (l == "french") return 18;
    if (l == "italian") return 16;
    return ctx.app.fonts.sizes.titlebarTitle;
}

BarState CourseMaterialMenu::bar() const {
    return {.title = ctx.app.titles.courseMaterial,
            .titleSize = titleSize(ctx),
            .backTarget = AppConfig::Scenes::mainMenu,
            .corner = BarState::Corner::Download};
}

}  // namespace oxyra::appdata::course_material
