#pragma once
// A table-view list: rows stacked in a clipped, vertically scrolling window.
// Its position (x, y) is its top-left corner.
//
// Row touches: a finger resting on a row for kPressDelay ms gives Press (and
// the pressed-row colour); lifting it then gives Release. Lifting it before
// gives Tap. Moving it more than the slop starts scrolling and gives
// Cancelled to a pressed row. The mouse wheel over it scrolls it. Rows are
// numbered from 1.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/display/display.hpp"
#include "platform/widgets/scroller.hpp"

namespace oxyra {

struct TableRow {
    int index = 0;  ///< from 1
    Group* view = nullptr;
    float width = 0, height = 0;
    nlohmann::json params;
};

enum class RowPhase { Press, Tap, Release, Cancelled };
const char* toString(RowPhase p);

struct RowTouchEvent {
    RowPhase phase = RowPhase::Tap;
    int index = 0;
    TableRow* row = nullptr;
};

struct TableViewOptions {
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
    TableView(Display& display, Animator& animator, TableViewOptions options);

    void insertRow(nlohmann::json params = nlohmann::json::object(), float height = 0);
    void deleteAllRows();
    [[nodiscard]] std::size_t rowCount() const { return rows_.size(); }
    [[nodiscard]] TableRow* row(int index);
    [[nodiscard]] float scrollOffset() const { return scroller_.offset(); }
    [[nodiscard]] bool isRowPressed(int index) const { return pressed_ && index == touched_; }

    static constexpr double kPressDelay = 100;
    static constexpr float kSlop = 10;

private:
    struct RowItem {
        TableRow row;
        GroupPtr group;
        std::shared_ptr<Rect> background;
    };
    bool handle(const TouchEvent& ev);
    int rowAt(float contentY) const;
    void setPressed(bool on);
    void emit(RowPhase phase);
    float contentHeight() const;

    Display& display_;
    Animator& animator_;
    TableViewOptions options_;
    std::shared_ptr<Rect> hitArea_;
    GroupPtr content_;
    std::vector<RowItem> rows_;
    Scroller scroller_;
    ScopedHandle pressTimer_;
    int touched_ = 0;
    bool pressed_ = false, scrolling_ = false, tracking_ = false;
};

}  // namespace oxyra
