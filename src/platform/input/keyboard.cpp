/*
 * Routes typed text and keys to one weakly held receiver.
 */
#include "platform/input/keyboard.hpp"

namespace oxyra {

void Keyboard::setFocus(const std::shared_ptr<KeyReceiver>& r) {
    auto old = focus_.lock();
    if (old == r) return;
    // Set before the callbacks, so focus() inside focusLost() already gives the new holder.
    focus_ = r;
    if (old) old->focusLost();
    if (r) r->focusGained();
    if (onActive) onActive(static_cast<bool>(r));
}

void Keyboard::textInput(const std::string& utf8) {
    if (auto f = focus_.lock()) f->textInput(utf8);
}

bool Keyboard::key(Key k) {
    if (keysFirst && keysFirst(k)) return true;
    // This shared pointer keeps the receiver alive until its key() returns.
    auto f = focus_.lock();
    if (!f) return false;
    f->key(k);
    return true;
}

}  // namespace oxyra
