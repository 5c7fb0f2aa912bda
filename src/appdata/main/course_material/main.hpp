#pragma once
// The course-material main menu, "appdata.main.course_material.main": the
// catalogue's main list (the pages, the blood-gas sub-menu, the terms of use).
// Back leads to the main menu. It removes the scene before it on every entry.
#include "appdata/main/course_material/course_menu.hpp"

namespace oxyra::appdata::course_material {

class CourseMaterialMenu : public CourseMenu {
public:
    explicit CourseMaterialMenu(AppContext& context)
        : CourseMenu(context, AppConfig::Scenes::courseMaterial, &Catalogue::mainMenu) {}

    /// The bar's title size: 18 in French, 16 in Italian, where the title is long.
    static float titleSize(const AppContext& ctx);

protected:
    [[nodiscard]] BarState bar() const override;
};

}  // namespace oxyra::appdata::course_material
