#pragma once
// A push button: a normal and a pressed picture and an optional label.
//
//   state      | touch                  | result
//   -----------+------------------------+------------------------------------
//   idle       | began inside, enabled  | armed: pressed look, takes the finger
//   armed      | moved outside          | disarmed: normal look
//   disarmed   | moved back inside      | armed again
//   armed      | ended inside           | idle, onRelease fires (once)
//   disarmed   | ended                  | idle, nothing fires
//   any        | cancelled              | idle, nothing fires
//   any        | setEnabled(false)      | idle, nothing fires; later touches pass through
//
// The button's own position (x, y) is its centre.
#include <functional>
#include <string>

#include "platform/display/display.hpp"

namespace oxyra {

struct ButtonOptions {
    std::string defaultFile = {}, overFile = {};  ///< pictures; overFile empty = defaultFile
    BaseDir base = BaseDir::Resource;
    float width = 0, height = 0;
    std::string label = {};
    FontRole font = FontRole::Body;
    float fontSize = 14;
    Color labelColor{0, 0, 0};
    std::function<void(const TouchEvent&)> onPress = {};
    std::function<void(const TouchEvent&)> onRelease = {};
};

class Button : public Group {
public:
    Button(Display& display, ButtonOptions options);

    void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    [[nodiscard]] bool isArmed() const { return armed_; }
    void setLabel(const std::string& text);
    [[nodiscard]] std::string label() const;
    [[nodiscard]] const std::shared_ptr<Text>& labelNode() const { return label_; }
    void setOnRelease(std::function<void(const TouchEvent&)> fn) { options_.onRelease = std::move(fn); }

private:
    bool handle(const TouchEvent& ev);
    void showPressed(bool on);
    void reset();

    Stage& stage_;
    ButtonOptions options_;
    std::shared_ptr<Image> normal_, over_;
    std::shared_ptr<Text> label_;
    bool enabled_ = true, pressed_ = false, armed_ = false;
    int finger_ = -1;
};

}  // namespace oxyra
