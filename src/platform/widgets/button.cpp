#include "platform/widgets/button.hpp"

namespace oxyra {

Button::Button(Display& display, ButtonSpec spec) : stage_(display.stage()), spec_(std::move(spec)) {
    if (!spec_.defaultFile.empty()) {
        normal_ = display.newImage(this, spec_.defaultFile, spec_.width, spec_.height, spec_.base);
        const std::string& overFile = spec_.overFile.empty() ? spec_.defaultFile : spec_.overFile;
        over_ = display.newImage(this, overFile, spec_.width, spec_.height, spec_.base);
        over_->isVisible = false;
    }
    TextStyle st;
    st.text = spec_.label;
    st.font = spec_.font;
    st.size = spec_.fontSize;
    st.align = TextAlign::Center;
    label_ = display.newText(this, st, spec_.labelColor);
    label_->isVisible = !spec_.label.empty();
    onTouch([this](const TouchEvent& ev) { return handle(ev); });
}

std::shared_ptr<Button> Button::make(Display& d, Group* parent, ButtonSpec spec) {
    auto b = std::make_shared<Button>(d, std::move(spec));
    (parent ? *parent : d.stage().root()).insert(b);
    return b;
}

void Button::setLabel(const std::string& text) {
    label_->setText(text);
    label_->isVisible = !text.empty();
}

std::string Button::label() const { return label_->text(); }

void Button::showPressed(bool on) {
    if (!normal_) return;
    normal_->isVisible = !on;
    over_->isVisible = on;
}

void Button::reset() {
    if (pressed_) stage_.setFocus(nullptr, finger_);
    pressed_ = armed_ = false;
    finger_ = -1;
    showPressed(false);
}

void Button::setEnabled(bool on) {
    enabled_ = on;
    if (!on) reset();
}

bool Button::handle(const TouchEvent& ev) {
    if (!enabled_) return false;
    // While one finger holds the button, other fingers do not take it over.
    if (pressed_ && ev.id != finger_) return true;
    const bool inside = hitTest({ev.x, ev.y});
    switch (ev.phase) {
        case TouchPhase::Began:
            pressed_ = armed_ = true;
            finger_ = ev.id;
            showPressed(true);
            stage_.setFocus(shared_from_this(), ev.id);
            if (spec_.onPress) spec_.onPress(ev);
            return true;
        case TouchPhase::Moved:
            if (!pressed_) return true;
            armed_ = inside;
            showPressed(inside);
            return true;
        case TouchPhase::Ended: {
            const bool fire = pressed_ && armed_ && inside;
            reset();
            if (fire && spec_.onRelease) {
                auto keep = shared_from_this();  // the handler may remove the button
                auto fn = spec_.onRelease;
                fn(ev);
            }
            return true;
        }
        case TouchPhase::Cancelled:
            reset();
            return true;
    }
    return true;
}

}  // namespace oxyra
