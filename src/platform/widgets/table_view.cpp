/*
 * Stacks rows in a group and sorts each touch into a press, a tap or a scroll. handle() finds the
 * row under the finger and starts a timer; whichever comes first, the timer, a move past the slop
 * or the lift, decides what emit() reports. The Scroller gets the drag and moves content_ through
 * onScroll. touched_ keeps the row number between these steps, and rows_ must stay in index order,
 * as lookups use index - 1.
 */
#include "platform/widgets/table_view.hpp"

#include <cmath>

namespace oxyra {

const char* toString(RowPhase p) {
    switch (p) {
        case RowPhase::Press:
            return "press";
        case RowPhase::Tap:
            return "tap";
        case RowPhase::Release:
            return "release";
        case RowPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

TableView::TableView(Display& display, Animator& animator, TableViewOptions options)
    : display_(display), animator_(animator), options_(std::move(options)), scroller_(animator) {
    // The argument has been moved from by now, so the body reads options_.
    x = options_.left;
    y = options_.top;
    clip = Bounds{0, 0, options_.width, options_.height, false};
    hitArea_ = display.newRect(this, 0, 0, options_.width, options_.height);
    hitArea_->anchorX = hitArea_->anchorY = 0;
    hitArea_->isVisible = false;
    hitArea_->isHitTestable = true;
    content_ = display.newGroup(this);
    scroller_.onScroll = [this](float off) { content_->y = off; };
    onTouch([this](const TouchEvent& ev) { return handle(ev); });
    // No new extent is needed first: insertRow() and deleteAllRows() set it whenever the rows
    // change.
    onWheel([this](const WheelEvent& ev) { return scroller_.scrollBy(ev.dy), true; });
}

float TableView::contentHeight() const {
    float h = 0;
    for (const auto& r : rows_) h += r.row.height;
    return h;
}

void TableView::insertRow(nlohmann::json params, float height) {
    RowItem item;
    item.row.index = static_cast<int>(rows_.size()) + 1;
    item.row.width = options_.width;
    item.row.height = height > 0 ? height : options_.rowHeight;
    item.row.params = std::move(params);
    item.group = display_.newGroup(content_.get());
    // Taken before the row joins rows_, so it is the sum of the earlier heights: after two rows of
    // 40, the third starts at 80.
    item.group->y = contentHeight();
    item.background =
        display_.newRect(item.group.get(), 0, 0, item.row.width, item.row.height, options_.rowColor);
    item.background->anchorX = item.background->anchorY = 0;
    auto line =
        display_.newRect(item.group.get(), 0, item.row.height - 1, item.row.width, 1, options_.lineColor);
    line->anchorX = line->anchorY = 0;
    item.row.view = item.group.get();
    rows_.push_back(std::move(item));
    if (options_.onRowRender) options_.onRowRender(rows_.back().row);
    // Comes after onRowRender, so a height changed by that callback is counted.
    scroller_.setExtent(contentHeight(), options_.height);
}

void TableView::deleteAllRows() {
    // A timer left running would report a press on a row that is gone. Clearing tracking_ makes
    // the rest of the current touch do nothing.
    pressTimer_.cancel();
    pressed_ = tracking_ = false;
    for (auto& r : rows_) r.group->removeSelf();
    rows_.clear();
    scroller_.setExtent(0, options_.height);
}

// The pointer goes into rows_, so it holds only until the next insertRow() or deleteAllRows().
TableRow* TableView::row(int index) {
    if (index < 1 || index > static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(index - 1)].row;
}

int TableView::rowAt(float contentY) const {
    float top = 0;
    for (const auto& r : rows_) {
        // The bottom edge belongs to the next row: with rows of 40, 40 gives row 2. Outside the
        // rows the result is 0.
        if (contentY >= top && contentY < top + r.row.height) return r.row.index;
        top += r.row.height;
    }
    return 0;
}

void TableView::setPressed(bool on) {
    pressed_ = on;
    if (touched_ >= 1 && touched_ <= static_cast<int>(rows_.size()))
        rows_[static_cast<std::size_t>(touched_ - 1)].background->fill =
            on ? options_.pressedColor : options_.rowColor;
}

void TableView::emit(RowPhase phase) {
    if (!options_.onRowTouch) return;
    RowTouchEvent ev{phase, touched_, row(touched_)};
    auto fn = options_.onRowTouch;  // the handler may destroy the list
    fn(ev);
}

bool TableView::handle(const TouchEvent& ev) {
    // Keeps the list alive to the end of the call, even if a row handler drops it.
    auto keep = shared_from_this();
    switch (ev.phase) {
        case TouchPhase::Began: {
            Affine inv;
            worldTransform().inverse(inv);
            const Point local = inv.apply({ev.x, ev.y});
            // The offset is negative when scrolled down, so subtracting it adds the hidden part:
            // 30 in the view at offset -80 is 110 in the content, row 3 with rows of 40.
            touched_ = rowAt(local.y - scroller_.offset());
            tracking_ = true;
            scrolling_ = false;
            scroller_.press(ev.y, ev.time);
            display_.stage().setFocus(keep, ev.id);
            if (touched_ > 0)
                pressTimer_ = animator_.after(kPressDelay, [this] {
                    setPressed(true);
                    // Stays last: the handler may destroy the list, and this callback holds only a
                    // plain pointer to it.
                    emit(RowPhase::Press);
                });
            return true;
        }
        case TouchPhase::Moved:
            if (!tracking_) return true;
            if (!scrolling_ && std::fabs(ev.y - ev.yStart) > kSlop) {
                scrolling_ = true;
                pressTimer_.cancel();
                if (pressed_) {
                    setPressed(false);
                    emit(RowPhase::Cancelled);
                }
            }
            // The Scroller measures from the press, so the first drag also makes up the distance
            // moved within the slop.
            if (scrolling_) scroller_.drag(ev.y, ev.time);
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (!tracking_) return true;
            tracking_ = false;
            display_.stage().setFocus(nullptr, ev.id);
            // Read before setPressed() clears it, as it tells Release from Tap: a lift after 60 ms
            // is a Tap, after 150 ms a Release.
            const bool wasPressed = pressed_;
            pressTimer_.cancel();
            if (scrolling_ || ev.phase == TouchPhase::Cancelled) {
                scroller_.release(ev.time);
                if (wasPressed) {
                    setPressed(false);
                    emit(RowPhase::Cancelled);
                }
                return true;
            }
            setPressed(false);
            if (touched_ > 0) emit(wasPressed ? RowPhase::Release : RowPhase::Tap);
            return true;
        }
    }
    return true;
}

}  // namespace oxyra
