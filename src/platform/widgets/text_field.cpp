#include "platform/widgets/text_field.hpp"

#include <algorithm>

#include "platform/text/utf8.hpp"

namespace oxyra {

TextField::TextField(Display& display, Keyboard& keyboard, TextFieldOptions options)
    : keyboard_(keyboard), options_(std::move(options)) {
    background_ = display.newRect(this, 0, 0, options_.width, options_.height, options_.background);
    background_->isVisible = options_.hasBackground;
    background_->isHitTestable = true;
    TextStyle st;
    st.font = options_.font;
    st.size = options_.fontSize;
    st.width = options_.width - 8;
    st.align = options_.align;
    shown_ = display.newText(this, st, options_.textColor);
    caret_ = display.newRect(this, 0, 0, 1.5f, options_.fontSize * 1.1f, options_.textColor);
    caret_->isVisible = false;
    refresh();
    onTap([this](const TapEvent&) {
        keyboard_.setFocus(std::dynamic_pointer_cast<KeyReceiver>(shared_from_this()));
        return true;
    });
    // Presses on the field are its own, so nothing below reacts to them.
    onTouch([](const TouchEvent&) { return true; });
}

void TextField::refresh() {
    const bool empty = text_.empty();
    shown_->setText(empty ? options_.placeholder : text_);
    shown_->color = empty ? options_.placeholderColor : options_.textColor;
    caret_->isVisible = focused_;
    // The caret sits after the text (or at the start of an empty field).
    const float half = (options_.width - 8) / 2;
    float tx = -half;
    if (!empty) {
        const float w = std::min(shown_->width(), options_.width - 8);
        tx = options_.align == TextAlign::Center  ? w / 2
             : options_.align == TextAlign::Right ? half
                                                  : -half + w;
    } else if (options_.align == TextAlign::Center) {
        tx = 0;
    }
    caret_->x = tx + 1;
}

void TextField::emit(const char* phase, const std::string& added) {
    if (!options_.onInput) return;
    auto fn = options_.onInput;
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

namespace {
/// What a one-line field never holds: control characters (line breaks and
/// tabs among them, C0, DEL and C1) and the Unicode line and paragraph separators.
bool isDropped(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }
}  // namespace

void TextField::textInput(const std::string& input) {
    // Typed or pasted, whatever the field cannot hold is dropped; the rest
    // (malformed bytes included) is kept as it came.
    std::string clean;
    for (std::size_t i = 0; i < input.size();) {
        const utf8::Decoded d = utf8::decodeAt(input, i);
        if (!d.valid || !isDropped(d.cp)) clean.append(input, i, d.length);
        i += d.length;
    }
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
