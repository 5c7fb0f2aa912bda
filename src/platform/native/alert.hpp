#pragma once
// Alerts: a modal box with a title, a message and buttons, drawn in the app
// over everything (a layer above all scenes and the bar). While one is open it
// takes every touch: opening it cancels the touches in progress, and the touch
// that closes it ends there (no tap below). The callback gets the position
// (from 1) of the button that closed it. Alerts asked for while one is open
// wait their turn. It takes the keys first, as a desktop dialog does: Return
// presses its first button, Escape its last (the only one of a one-button
// alert), so that a keyboard alone can answer it.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/display.hpp"
#include "platform/input/keyboard.hpp"

namespace oxyra {

struct AlertOptions {
    std::string title = {}, message = {};
    std::vector<std::string> buttons = {};
    std::function<void(int)> onClose = {};  ///< button position from 1
};

class Alerts {
public:
    /// `layer`: a group that stays in front of everything.
    Alerts(Display& display, Group& layer);

    void show(AlertOptions options);
    [[nodiscard]] bool isOpen() const { return open_; }
    [[nodiscard]] const AlertOptions* current() const { return open_ ? &queue_.front() : nullptr; }
    /// Presses the button with this label; false when none is shown.
    bool press(const std::string& label);
    /// Presses the button at this position (from 1).
    bool pressIndex(int index);
    /// A key while an alert is open: Return presses the first button, Escape
    /// the last. True when the alert took the key (then nothing else hears it).
    bool key(Key k);

private:
    void build();
    void close(int index);

    Display& display_;
    Group& layer_;
    std::deque<AlertOptions> queue_;
    GroupPtr box_;
    bool open_ = false;
};

}  // namespace oxyra
