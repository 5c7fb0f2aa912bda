#pragma once
// Keyboard focus and text input. One receiver (a text field) has the focus at
// a time; the backend turns text input on while someone has it, so that an
// input method can compose (SDL_StartTextInput on the desktop).
#include <functional>
#include <memory>
#include <string>

namespace oxyra {

enum class Key { Return, Escape, Backspace };

class KeyReceiver {
public:
    virtual ~KeyReceiver() = default;
    virtual void focusGained() = 0;
    virtual void focusLost() = 0;
    virtual void textInput(const std::string& utf8) = 0;
    virtual void key(Key k) = 0;
};

class Keyboard {
public:
    /// Gives the focus to `r` (null takes it away). The old holder loses it first.
    void setFocus(const std::shared_ptr<KeyReceiver>& r);
    [[nodiscard]] std::shared_ptr<KeyReceiver> focus() const { return focus_.lock(); }
    [[nodiscard]] bool hasFocus() const { return static_cast<bool>(focus_.lock()); }

    /// From the backend or a script: text typed, keys pressed.
    void textInput(const std::string& utf8);
    /// Goes to `keysFirst`, then to the focus holder. Returns false when
    /// nobody took it (Escape may then mean "back").
    bool key(Key k);

    /// Hears every key before the focus holder (a modal alert does); returns
    /// true when it took the key.
    std::function<bool(Key)> keysFirst;

    /// The backend's hook: called with true when text input should start.
    std::function<void(bool)> onActive;

private:
    std::weak_ptr<KeyReceiver> focus_;
};

}  // namespace oxyra
