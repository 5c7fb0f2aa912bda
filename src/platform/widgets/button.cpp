/*
 * Turns touches into two-picture feedback and into press and release callbacks. The constructor
 * builds the pictures and the label and routes touches to handle(), which takes the stage focus
 * for one finger and tracks whether it is still over the button. The end of a touch, a
 * cancellation and disabling go through reset(), so the focus, the flags and the picture return to
 * idle together.
 */
#include "platform/widgets/button.hpp"

namespace oxyra {

Button::Button(Display& display, ButtonOptions options)
    : stage_(display.stage()), options_(std::move(options)) {
    if (!options_.defaultFile.empty()) {
        normal_ =
            display.newImage(this, options_.defaultFile, options_.width, options_.height, options_.base);
        const std::string& overFile = options_.overFile.empty() ? options_.defaultFile : options_.overFile;
        over_ = display.newImage(this, overFile, options_.width, options_.height, options_.base);
        over_->isVisible = false;
    }
    TextStyle st;
    st.text = options_.label;
    st.font = options_.font;
    st.size = options_.fontSize;
    st.align = TextAlign::Center;
    label_ = display.newText(this, st, options_.labelColor);
    label_->isVisible = !options_.label.empty();
    onTouch([this](const TouchEvent& ev) { return handle(ev); });
}

void Button::setLabel(const std::string& text) {
    label_->setText(text);
    label_->isVisible = !text.empty();
}

std::string Button::label() const { return label_->text(); }

void Button::showPressed(bool on) {
    // The two pictures are created together, so this one check covers both; a button without a
    // default picture has only its label.
    if (!normal_) return;
    normal_->isVisible = !on;
    over_->isVisible = on;
}

void Button::reset() {
    // Only a held button gives up the focus, and it does so before finger_ is cleared, because the
    // call needs the id.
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
            if (options_.onPress) options_.onPress(ev);
            return true;
        case TouchPhase::Moved:
            if (!pressed_) return true;
            armed_ = inside;
            showPressed(inside);
            return true;
        case TouchPhase::Ended: {
            // Worked out before reset(), which clears both flags.
            const bool fire = pressed_ && armed_ && inside;
            reset();
            if (fire && options_.onRelease) {
                auto keep = shared_from_this();  // the handler may remove the button
                // A copy, so a handler that calls setOnRelease() does not replace the function
                // that is running.
                auto fn = options_.onRelease;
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
