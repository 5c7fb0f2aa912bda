#pragma once
// A table-view list: rows stacked in a clipped, vertically scrolling window.
// Its position (x, y) is its top-left corner.
//
// Row touches: a finger resting on a row for kPressDelay ms gives "press" (and
// the pressed-row colour); lifting it then gives "release". Lifting it before
// gives "tap". Moving it more than the slop starts scrolling and gives
// "cancelled" to a pressed row. Rows are numbered from 1.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/display/display.hpp"
#include "platform/widgets/scroller.hpp"

namespace oxyra {

struct TableRow {
    int index = 0;  ///< from 1
    Group* view = nullptr;
    float width = 0, height = 0;
    nlohmann::json params;
};

struct RowTouchEvent {
    std::string phase = {};  ///< "press", "tap", "release", "cancelled"
    int index = 0;
    TableRow* row = nullptr;
};

struct TableViewSpec {
    float left = 0, top = 0, width = 320, height = 480;
    float rowHeight = 40;
    Color rowColor{1, 1, 1};
    Color pressedColor{0.9f, 0.9f, 0.9f};
    Color lineColor = Color::fromBytes(220, 220, 220);
    std::function<void(TableRow&)> onRowRender = {};
    std::function<void(const RowTouchEvent&)> onRowTouch = {};
};

class TableView : public Group {
public:
    TableView(Display& display, Animator& animator, TableViewSpec spec);

    void insertRow(nlohmann::json params = nlohmann::json::object(), float height = 0);
    void deleteAllRows();
    [[nodiscard]] std::size_t rowCount() const { return rows_.size(); }
    [[nodiscard]] TableRow* row(int index);
    [[nodiscard]] float scrollOffset() const { return scroller_.offset(); }
    [[nodiscard]] bool isRowPressed(int index) const { return pressed_ && index == touched_; }

    static constexpr double kPressDelay = 100;
    static constexpr float kSlop = 10;

    static std::shared_ptr<TableView> make(Display& d, Animator& a, Group* parent, TableViewSpec spec);

private:
    struct RowItem {
        TableRow row;
        GroupPtr group;
        std::shared_ptr<Rect> background;
    };
    bool handle(const TouchEvent& ev);
    int rowAt(float contentY) const;
    void setPressed(bool on);
    void emit(const char* phase);
    float contentHeight() const;

    Display& display_;
    Animator& animator_;
    TableViewSpec spec_;
    std::shared_ptr<Rect> hitArea_;
    GroupPtr content_;
    std::vector<RowItem> rows_;
    Scroller scroller_;
    ScopedHandle pressTimer_;
    int touched_ = 0;
    bool pressed_ = false, scrolling_ = false, tracking_ = false;
};

}  // namespace oxyra
