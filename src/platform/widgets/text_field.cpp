#include "platform/widgets/text_field.hpp"

#include <algorithm>
#include <vector>

#include "platform/text/utf8.hpp"

namespace oxyra {

TextField::TextField(Display& display, Keyboard& keyboard, TextFieldOptions options)
    : keyboard_(keyboard), engine_(display.textEngine()), options_(std::move(options)) {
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
    shown_->setText(empty ? options_.placeholder : visibleEnd());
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

std::string TextField::visibleEnd() const {
    TextStyle line = shown_->style();
    line.width = 0;  // unwrapped: one line, however wide
    const auto fits = [&](std::size_t from) {
        line.text = text_.substr(from);
        return engine_->measure(line).width <= options_.width - 8;
    };
    if (fits(0)) return text_;
    std::vector<std::size_t> starts;  // where each character begins
    for (std::size_t i = 0; i < text_.size(); i += utf8::decodeAt(text_, i).length) starts.push_back(i);
    // The longest end that fits: fewer characters are never wider.
    std::size_t lo = 0, hi = starts.size();  // starts[lo] is too wide; the empty end fits
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (fits(starts[mid]))
            hi = mid;
        else
            lo = mid;
    }
    return hi < starts.size() ? text_.substr(starts[hi]) : std::string();
}

void TextField::emit(const char* phase, const std::string& added) {
    if (!options_.onInput) return;
    auto fn = options_.onInput;
    fn(TextInputEvent{phase, text_, added});
}

void TextField::setText(const std::string& t) {
    text_.clear();
    append(t);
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
    const std::string added = append(input);
    if (added.empty()) return;
    refresh();
    emit("editing", added);
}

std::string TextField::append(const std::string& input) {
    std::size_t room = std::string::npos;
    if (options_.maxChars > 0) {
        std::size_t held = 0;
        for (std::size_t i = 0; i < text_.size(); i += utf8::decodeAt(text_, i).length) ++held;
        room = held < options_.maxChars ? options_.maxChars - held : 0;
    }
    // Whole characters only: a sequence is kept or dropped as one.
    std::string added;
    for (std::size_t i = 0; i < input.size() && room > 0;) {
        const utf8::Decoded d = utf8::decodeAt(input, i);
        if (!d.valid || !isDropped(d.cp)) {
            added.append(input, i, d.length);
            --room;
        }
        i += d.length;
    }
    text_ += added;
    return added;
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
