#pragma once
// The blood-gas menu, "appdata.main.course_material.blood_gas": the
// catalogue's blood-gas list. Its title is the label of the menu entry that
// opened it ("Blood Gas Parameters", translated), and it leads back to the
// course-material main menu. Of the scene before it, it
// removes only the page viewer, so that the course-material main menu stays
// alive while the user moves between the two menus.
#include "appdata/main/course_material/course_menu.hpp"

namespace oxyra::appdata::course_material {

class BloodGasMenu : public CourseMenu {
public:
    explicit BloodGasMenu(AppContext& context)
        : CourseMenu(context, AppConfig::Scenes::courseBloodGas, &Catalogue::bloodGas) {}

    void create(const Params& params) override;

protected:
    [[nodiscard]] BarState bar() const override;
    [[nodiscard]] LastSceneRule lastSceneRule() const override;

private:
    std::string title_;  // translated
};

}  // namespace oxyra::appdata::course_material
