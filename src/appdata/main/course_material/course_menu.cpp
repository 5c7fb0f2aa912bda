/*
 * Turns one list of the catalogue into rows and opens the scene behind the row the user picks. The
 * records are built in the order of entries_, so a row's number leads back to its entry. Listening
 * starts on entry, not on creation, and selectionGuard_ blocks further choices once one is being
 * handled.
 */
#include "appdata/main/course_material/course_menu.hpp"

#include "appdata/common/events.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::course_material {

void CourseMenu::create(const Params&) {
    // list_ is a pointer to member, so this line serves whichever list the subclass named in its
    // constructor.
    entries_ = std::move(loadCatalogue(ctx).*list_);
    helper::addBg(ctx, view(), 255);
    std::vector<ListRecord> records;
    for (const auto& e : entries_) {
        ListRecord r{e.rowText(), e.colour};
        // An entry with no size for this device class keeps the record's default.
        if (auto size = e.fontSize.find(ctx.globals.DEVICE); size != e.fontSize.end())
            r.fontSize = size->second;
        r.translate = false;  // the catalogue was translated when it loaded
        r.wraps = true;
        records.push_back(std::move(r));
    }
    courseList_ = std::make_unique<ListView>(ctx, view(), records);
    // A white band under the footer logos, in front of the list.
    auto band = rt().display.newRect(&view(), 0, ctx.globals.H - 40, ctx.globals.W, 40, Color{1, 1, 1});
    band->anchorX = band->anchorY = 0;
}

void CourseMenu::onEntered(const Params&) {
    listen(events::rowSelected, [this](const events::RowSelected& e) { rowSelected(e.rowId); });
    selectionGuard_ = false;
}

void CourseMenu::rowSelected(int rowId) {
    if (selectionGuard_) return;
    // Row numbers start at 1: with 5 entries, 1 to 5 pass, and 5 reads index 4.
    if (rowId < 1 || rowId > static_cast<int>(entries_.size())) return;
    selectionGuard_ = true;
    const CatalogueEntry& entry = entries_[static_cast<std::size_t>(rowId - 1)];
    if (!rt().scenes.gotoScene(entry.scene, {ctx.app.transitions.scenes.default_,
                                             ctx.app.transitions.duration.sceneDefault,
                                             {{"content", entry.record}, {"previousScene", id()}}})) {
        // A catalogue naming a scene the app does not have: the menu stays usable.
        ctx.log("Course menu: cannot open " + entry.scene);
        selectionGuard_ = false;
    }
}

void CourseMenu::destroyed() {
    if (courseList_) courseList_->destroy();
}

}  // namespace oxyra::appdata::course_material
