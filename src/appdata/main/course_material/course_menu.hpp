#pragma once
// What the two course menus share: a list of catalogue entries under the
// navigation bar, whose rows open the entry's scene with the entry and the
// menu's own identifier. The bar shows the download button while a menu is
// on screen. A selection guard, cleared on every entry, lets only the first
// choice count.
#include <memory>
#include <string>
#include <vector>

#include "appdata/common/app_scene.hpp"
#include "appdata/common/list_view.hpp"
#include "appdata/main/course_material/catalogue.hpp"

namespace oxyra::appdata::course_material {

class CourseMenu : public AppScene {
public:
    void create(const Params&) override;
    void destroyed() override;

    /// The entries the menu lists, top to bottom.
    [[nodiscard]] const std::vector<CatalogueEntry>& entries() const { return entries_; }

protected:
    using AppConfig = etc::config::AppConfig;
    /// `list`: which list of the catalogue the menu shows.
    CourseMenu(AppContext& context, std::string id, std::vector<CatalogueEntry> Catalogue::*list)
        : AppScene(context, std::move(id)), list_(list) {}

    void onEntered(const Params&) override;

private:
    void rowSelected(int rowId);

    std::vector<CatalogueEntry> Catalogue::*list_;
    std::vector<CatalogueEntry> entries_;
    std::unique_ptr<ListView> courseList_;
    bool selectionGuard_ = false;
};

}  // namespace oxyra::appdata::course_material
