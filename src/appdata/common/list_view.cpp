/*
 * Builds a table with one row per record and turns a tap or release on a row into an
 * events::rowSelected dispatch. The constructor makes one text style per record, then uses the
 * same styles to measure row heights and to draw the labels, so the two agree. Teardown runs
 * through destroy(), called directly or by the destructor.
 */
#include "appdata/common/list_view.hpp"

#include "appdata/common/events.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata {

ListView::ListView(AppContext& ctx, Group& parent, const std::vector<ListRecord>& records) : ctx_(ctx) {
    const float barH = ctx.globals.navigationBar->height();
    const auto& fonts = ctx.app.fonts;
    TableViewOptions o;
    o.left = 0;
    o.top = barH;
    o.width = ctx.globals.W;
    o.height = ctx.globals.H - (barH + 15) - 40;
    o.rowColor = Color{1, 1, 1};
    o.pressedColor = ctx.app.colours.yellow.color();
    std::vector<TextStyle> styles;
    for (const ListRecord& r : records)
        styles.push_back({r.translate ? helper::L(ctx, r.label) : r.label, fonts.imagoBoo,
                          r.fontSize.value_or(fonts.sizes.title), r.wraps ? ctx.globals.W - 15 : 0,
                          TextAlign::Left});
    // The callback outlives the constructor's arguments, so it copies records and styles; ctx is
    // held by reference and must outlive the table. Row 1 draws records[0].
    o.onRowRender = [&ctx, records, styles](TableRow& row) {
        const auto i = static_cast<std::size_t>(row.index - 1);
        auto text = ctx.rt.display.newText(row.view, styles[i],
                                           records[i].colour.value_or(ctx.app.colours.black.color()));
        text->anchorX = 0, text->anchorY = 0;
        text->x = 15, text->y = 6;
    };
    o.onRowTouch = [&ctx](const RowTouchEvent& ev) {
        if (ev.phase == RowPhase::Tap || ev.phase == RowPhase::Release)
            ctx.rt.events.dispatch(events::rowSelected, {ev.index});
    };
    // Read here because o is moved from on the next line.
    const float rowHeight = o.rowHeight;
    table_ = ctx.rt.widgets.newTableView(&parent, std::move(o));
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A label wrapped onto more lines makes its row taller, as much as it needs.
        const float needed = records[i].wraps ? ctx.rt.text->measure(styles[i]).height + 12 : 0;
        table_->insertRow(nlohmann::json::object(), needed > rowHeight ? needed : 0);
    }
}

ListView::~ListView() { destroy(); }

void ListView::destroy() {
    // A second call finds no table and does nothing, so the destructor may follow an explicit
    // destroy().
    if (!table_) return;
    table_->deleteAllRows();
    table_->removeSelf();
    table_.reset();
    ctx_.log("Destroying table view");
}

}  // namespace oxyra::appdata
