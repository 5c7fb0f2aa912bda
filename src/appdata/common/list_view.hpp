#pragma once
// The list module of the settings and the course menus: a table-view list of
// labelled records that dispatches events::rowSelected (the row's position
// from 1) when a row is tapped, or released after a press.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appdata/app_context.hpp"
#include "platform/widgets/table_view.hpp"

namespace oxyra::appdata {

struct ListRecord {
    std::string label;  ///< translation key (or the text itself, see translate)
    std::optional<Color> colour = {};
    std::optional<float> fontSize = {};  ///< default: the configuration's title size
    bool translate = true;               ///< false: `label` is already in the user's language
    bool wraps = false;                  ///< wrapped at the screen's right edge
};

class ListView {
public:
    /// Builds the list in `parent`, one row per record, in list order, under
    /// the navigation bar and above the footer.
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

}  // namespace oxyra::appdata
