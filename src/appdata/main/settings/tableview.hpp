#pragma once
// The settings list module "appdata.main.settings.tableview": a table-view
// list of labelled records that dispatches "rowSelected" (with `rowId`, the
// row's position from 1) when a row is tapped or released. The course menus
// use a list of the same kind.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appdata/app_context.hpp"
#include "platform/widgets/table_view.hpp"

namespace oxyra::appdata::settings {

struct ListRecord {
    std::string label;  ///< translation key
    std::optional<Color> colour;
};

class ListView {
public:
    ListView(AppContext& ctx, Group& parent, const std::vector<ListRecord>& records);
    ~ListView();
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    /// Deletes all rows, removes the list from the screen and forgets it.
    void destroy();
    [[nodiscard]] TableView* table() const { return table_.get(); }

private:
    AppContext& ctx_;
    std::shared_ptr<TableView> table_;
};

namespace tableview {
/// Builds the list in `parent`, one row per record, in list order.
std::unique_ptr<ListView> create(AppContext& ctx, Group& parent, const std::vector<ListRecord>& records);
}  // namespace tableview

}  // namespace oxyra::appdata::settings
