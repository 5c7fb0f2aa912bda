#include "platform/native/alert.hpp"

#include <algorithm>

namespace oxyra {

namespace {
constexpr float kBoxWidth = 270;
constexpr float kButtonHeight = 44;
const Color kTint = Color::fromBytes(0, 116, 192);
}  // namespace

Alerts::Alerts(Display& display, Group& layer) : display_(display), layer_(layer) {}

void Alerts::show(AlertOptions options) {
    if (options.buttons.empty()) options.buttons.push_back("OK");
    queue_.push_back(std::move(options));
    if (!open_) build();
}

void Alerts::build() {
    if (queue_.empty()) return;
    open_ = true;
    // Modal from the first moment: a finger already down (on a button, say)
    // is cancelled rather than left to fire under the alert.
    display_.stage().cancelAllTouches();
    const AlertOptions& s = queue_.front();
    const float W = display_.contentWidth(), H = display_.contentHeight();
    box_ = display_.newGroup(&layer_);
    // The shade takes every touch and tap: the alert is modal.
    auto shade = display_.newRect(box_.get(), W / 2, H / 2, W * 3, H * 3, Color{0, 0, 0});
    shade->alpha = 0.4f;
    shade->onTouch([](const TouchEvent&) { return true; });
    shade->onTap([](const TapEvent&) { return true; });

    auto panel = display_.newGroup(box_.get());
    TextStyle ts{s.title, FontRole::Emphasis, 17, kBoxWidth - 30, TextAlign::Center};
    auto title = display_.newText(panel.get(), ts, Color{0, 0, 0});
    TextStyle ms{s.message, FontRole::Body, 13, kBoxWidth - 30, TextAlign::Center};
    auto message = display_.newText(panel.get(), ms, Color{0, 0, 0});
    const float textH = 20 + title->height() + 6 + message->height() + 20;
    // Two buttons stand side by side, more stack up.
    const bool row = s.buttons.size() == 2;
    const float buttonsH = row ? kButtonHeight : kButtonHeight * static_cast<float>(s.buttons.size());
    const float boxH = textH + buttonsH;
    auto bg = display_.newRect(panel.get(), 0, 0, kBoxWidth, boxH, Color::fromBytes(248, 248, 248));
    bg->anchorX = 0.5f, bg->anchorY = 0;
    panel->toBack(bg.get());
    title->anchorY = 0, title->y = 20;
    message->anchorY = 0, message->y = 20 + title->height() + 6;
    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        const float bw = row ? kBoxWidth / 2 : kBoxWidth;
        const float bx = row ? (i == 0 ? -kBoxWidth / 4 : kBoxWidth / 4) : 0;
        const float by = textH + (row ? 0 : kButtonHeight * static_cast<float>(i)) + kButtonHeight / 2;
        auto hit = display_.newRect(panel.get(), bx, by, bw, kButtonHeight, Color::fromBytes(248, 248, 248));
        display_.newRect(panel.get(), bx, by - kButtonHeight / 2, bw, 1, Color::fromBytes(200, 200, 200));
        TextStyle bs{s.buttons[i], FontRole::Emphasis, 16, bw - 10, TextAlign::Center};
        auto label = display_.newText(panel.get(), bs, kTint);
        label->x = bx, label->y = by;
        const int index = static_cast<int>(i) + 1;
        Rect* face = hit.get();  // the listener lives in the rect: no owning capture
        hit->onTouch([this, index, face](const TouchEvent& ev) {
            if (ev.phase == TouchPhase::Began) face->fill = Color::fromBytes(225, 225, 225);
            if (ev.phase == TouchPhase::Cancelled) face->fill = Color::fromBytes(248, 248, 248);
            if (ev.phase == TouchPhase::Ended) close(index);
            return true;
        });
    }
    panel->x = W / 2;
    panel->y = std::max(10.0f, (H - boxH) / 2);
}

bool Alerts::press(const std::string& label) {
    if (!open_) return false;
    const auto& b = queue_.front().buttons;
    auto it = std::find(b.begin(), b.end(), label);
    if (it == b.end()) return false;
    close(static_cast<int>(it - b.begin()) + 1);
    return true;
}

bool Alerts::pressIndex(int index) {
    if (!open_ || index < 1 || index > static_cast<int>(queue_.front().buttons.size())) return false;
    close(index);
    return true;
}

bool Alerts::key(Key k) {
    if (!open_) return false;
    const int buttons = static_cast<int>(queue_.front().buttons.size());
    switch (k) {
        case Key::Return:
            close(1);
            return true;
        case Key::Escape:
            close(buttons);
            return true;
        case Key::Backspace:
            // Nothing to delete in an alert: the text field under it keeps
            // the key, as it keeps what is typed.
            return false;
    }
    return false;
}

void Alerts::close(int index) {
    if (!open_) return;
    // The touch that pressed the button ends here: it must not go on to be a
    // tap on whatever lies under the alert once it is gone.
    display_.stage().cancelAllTouches();
    AlertOptions s = std::move(queue_.front());
    queue_.pop_front();
    open_ = false;
    if (box_) box_->removeSelf();
    box_.reset();
    if (s.onClose) s.onClose(index);
    if (!open_) build();
}

}  // namespace oxyra
