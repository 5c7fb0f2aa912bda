#pragma once
// A single-line text field. Tapping it takes the keyboard focus ("began");
// every change of its text reports "editing"; Return reports "submitted";
// losing the focus (Escape, another field, setFocus(nullptr)) reports "ended".
// It holds one line: control characters and line breaks that are typed or
// pasted are dropped, and so is what goes past maxChars characters. The text
// is drawn on one line too: when it is wider than the field, its end shows,
// as in a field scrolled to its caret. The field's position (x, y) is its
// centre.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/display.hpp"
#include "platform/input/keyboard.hpp"

namespace oxyra {

struct TextInputEvent {
    std::string phase = {};  ///< "began", "editing", "ended", "submitted"
    std::string text = {};
    std::string newCharacters = {};
};

struct TextFieldOptions {
    float width = 200, height = 30;
    std::string placeholder = {};
    FontRole font = FontRole::Body;
    float fontSize = 16;
    TextAlign align = TextAlign::Left;
    Color textColor{0, 0, 0};
    Color placeholderColor = Color::fromBytes(160, 160, 160);
    Color background{1, 1, 1};
    bool hasBackground = true;
    /// The most characters (code points) the field takes; 0: no limit.
    std::size_t maxChars = 0;
    std::function<void(const TextInputEvent&)> onInput = {};
};

class TextField : public Group, public KeyReceiver {
public:
    TextField(Display& display, Keyboard& keyboard, TextFieldOptions options);

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(const std::string& t);
    [[nodiscard]] bool hasFocus() const { return focused_; }
    void setOnInput(std::function<void(const TextInputEvent&)> fn) { options_.onInput = std::move(fn); }

    void focusGained() override;
    void focusLost() override;
    void textInput(const std::string& input) override;
    void key(Key k) override;

private:
    void refresh();
    /// The end of the text that fits on one line of the field.
    [[nodiscard]] std::string visibleEnd() const;
    /// Adds what the field can hold of `input`; returns what it added.
    std::string append(const std::string& input);
    void emit(const char* phase, const std::string& added = {});

    Keyboard& keyboard_;
    std::shared_ptr<TextEngine> engine_;
    TextFieldOptions options_;
    std::shared_ptr<Rect> background_, caret_;
    std::shared_ptr<Text> shown_;
    std::string text_ = {};
    bool focused_ = false;
};

}  // namespace oxyra
