#include "platform/widgets/text_field.hpp"

#include <algorithm>

namespace oxyra {

TextField::TextField(Display& display, Keyboard& keyboard, TextFieldSpec spec)
    : keyboard_(keyboard), spec_(std::move(spec)) {
    background_ = display.newRect(this, 0, 0, spec_.width, spec_.height, spec_.background);
    background_->isVisible = spec_.hasBackground;
    background_->isHitTestable = true;
    TextStyle st;
    st.font = spec_.font;
    st.size = spec_.fontSize;
    st.width = spec_.width - 8;
    st.align = spec_.align;
    shown_ = display.newText(this, st, spec_.textColor);
    caret_ = display.newRect(this, 0, 0, 1.5f, spec_.fontSize * 1.1f, spec_.textColor);
    caret_->isVisible = false;
    refresh();
    onTap([this](const TapEvent&) {
        keyboard_.setFocus(std::dynamic_pointer_cast<KeyReceiver>(shared_from_this()));
        return true;
    });
    // Presses on the field are its own, so nothing below reacts to them.
    onTouch([](const TouchEvent&) { return true; });
}

std::shared_ptr<TextField> TextField::make(Display& d, Keyboard& k, Group* parent, TextFieldSpec spec) {
    auto f = std::make_shared<TextField>(d, k, std::move(spec));
    (parent ? *parent : d.stage().root()).insert(f);
    return f;
}

void TextField::refresh() {
    const bool empty = text_.empty();
    shown_->setText(empty ? spec_.placeholder : text_);
    shown_->color = empty ? spec_.placeholderColor : spec_.textColor;
    caret_->isVisible = focused_;
    // The caret sits after the text (or at the start of an empty field).
    const float half = (spec_.width - 8) / 2;
    float tx = -half;
    if (!empty) {
        const float w = std::min(shown_->width(), spec_.width - 8);
        tx = spec_.align == TextAlign::Center ? w / 2 : spec_.align == TextAlign::Right ? half : -half + w;
    } else if (spec_.align == TextAlign::Center) {
        tx = 0;
    }
    caret_->x = tx + 1;
}

void TextField::emit(const char* phase, const std::string& added) {
    if (!spec_.onInput) return;
    auto fn = spec_.onInput;
    fn(TextInputEvent{phase, text_, added});
}

void TextField::setText(const std::string& t) {
    text_ = t;
    refresh();
}

void TextField::focusGained() {
    focused_ = true;
    refresh();
    emit("began");
}

void TextField::focusLost() {
    focused_ = false;
    refresh();
    emit("ended");
}

void TextField::textInput(const std::string& utf8) {
    // One line: line breaks typed or pasted are dropped.
    std::string clean;
    for (char c : utf8)
        if (c != '\n' && c != '\r') clean += c;
    if (clean.empty()) return;
    text_ += clean;
    refresh();
    emit("editing", clean);
}

void TextField::key(Key k) {
    switch (k) {
        case Key::Backspace: {
            if (text_.empty()) return;
            // Remove one whole UTF-8 character.
            std::size_t i = text_.size() - 1;
            while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
            text_.erase(i);
            refresh();
            emit("editing");
            return;
        }
        case Key::Return:
            emit("submitted");
            return;
        case Key::Escape:
            keyboard_.setFocus(nullptr);
            return;
    }
}

}  // namespace oxyra
