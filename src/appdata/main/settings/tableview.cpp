/*
 * Wraps a table view that shows one translated label per record. The constructor fills a spec with
 * sizes, colours and two callbacks, makes the table from it and then inserts the rows; a row's
 * index, counted from 1, is the only link back to its record. Touches leave as an event, so the
 * list knows nothing of who reacts.
 */
#include "appdata/main/settings/tableview.hpp"

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::settings {

ListView::ListView(AppContext& ctx, Group& parent, const std::vector<ListRecord>& records) : ctx_(ctx) {
    const float barH = ctx.globals.navigationBar->height();
    const auto& fonts = ctx.app.fonts;
    TableViewSpec spec;
    spec.left = 0;
    spec.top = barH;
    spec.width = ctx.globals.W;
    // The list starts at barH and ends 15 + 40 = 55 units short of H.
    spec.height = ctx.globals.H - (barH + 15) - 40;
    spec.rowColor = Color{1, 1, 1};
    spec.pressedColor = ctx.app.colours.yellow.color();
    // Records and fonts are copied because the callback can run after the constructor has
    // returned; ctx is held by reference and must outlive the table.
    spec.onRowRender = [&ctx, records, fonts](TableRow& row) {
        const ListRecord& r = records[static_cast<std::size_t>(row.index - 1)];
        auto text = ctx.rt.display.newText(
            row.view, {helper::L(ctx, r.label), fonts.imagoBoo, fonts.sizes.title, 0, TextAlign::Left},
            r.colour.value_or(ctx.app.colours.black.color()));
        text->anchorX = 0, text->anchorY = 0;
        text->x = 15, text->y = 6;
    };
    spec.onRowTouch = [&ctx](const RowTouchEvent& ev) {
        if (ev.phase == "tap" || ev.phase == "release")
            ctx.rt.events.dispatch("rowSelected", {{"rowId", ev.index}});
    };
    table_ = TableView::make(ctx.rt.display, ctx.rt.animator, &parent, spec);
    for (std::size_t i = 0; i < records.size(); ++i) table_->insertRow();
}

ListView::~ListView() { destroy(); }

void ListView::destroy() {
    // Makes a second call harmless: the destructor calls destroy again after an explicit one.
    if (!table_) return;
    table_->deleteAllRows();
    table_->removeSelf();
    table_.reset();
    ctx_.log("Destroying table view");
}

namespace tableview {
std::unique_ptr<ListView> create(AppContext& ctx, Group& parent, const std::vector<ListRecord>& records) {
    return std::make_unique<ListView>(ctx, parent, records);
}
}  // namespace tableview

}  // namespace oxyra::appdata::settings
