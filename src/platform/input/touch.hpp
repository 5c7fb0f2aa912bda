#pragma once
#include <string>

namespace oxyra {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

const char* toString(TouchPhase p);

/// One phase of one finger, in content units.
struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;
    float xStart = 0, yStart = 0;  ///< where this touch began
    int id = 0;                    ///< the finger
    double time = 0;               ///< ms on the app clock
    Node* target = nullptr;        ///< the node receiving it (null for screen-wide listeners)
};

/// A quick touch that did not travel: press and release close together.
struct TapEvent {
    float x = 0, y = 0;
    int numTaps = 1;
    Node* target = nullptr;
};

/// A turn of the mouse wheel, or a touchpad's two-finger scroll, at the
/// pointer: `dy` content units, positive to scroll down (the content moves up).
struct WheelEvent {
    float x = 0, y = 0;
    float dy = 0;
    Node* target = nullptr;
};

}  // namespace oxyra
