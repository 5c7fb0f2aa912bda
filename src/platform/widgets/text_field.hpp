#pragma once
// A single-line text field. Tapping it takes the keyboard focus ("began");
// every change of its text reports "editing"; Return reports "submitted";
// losing the focus (Escape, another field, setFocus(nullptr)) reports "ended".
// It holds one line: control characters and line breaks that are typed or
// pasted are dropped. The field's position (x, y) is its centre.
#include <functional>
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
    std::string font = "Imago-Book";
    float fontSize = 16;
    TextAlign align = TextAlign::Left;
    Color textColor{0, 0, 0};
    Color placeholderColor = Color::fromBytes(160, 160, 160);
    Color background{1, 1, 1};
    bool hasBackground = true;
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
    void emit(const char* phase, const std::string& added = {});

    Keyboard& keyboard_;
    TextFieldOptions options_;
    std::shared_ptr<Rect> background_, caret_;
    std::shared_ptr<Text> shown_;
    std::string text_ = {};
    bool focused_ = false;
};

}  // namespace oxyra
