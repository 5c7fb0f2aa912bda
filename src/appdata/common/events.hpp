#pragma once
// The app-wide named events that scenes coordinate through. Each name carries
// the type of its payload, so a listener cannot misread one.
#include "platform/events/event_bus.hpp"

namespace oxyra::appdata::events {

/// A list row was chosen; `rowId` is its position from 1.
struct RowSelected {
    int rowId = 0;
};

inline constexpr EventKey<RowSelected> rowSelected{"rowSelected"};
/// A countdown ran out.
inline constexpr EventKey<> timeUp{"timeUp"};
/// The "Okay" button of a feedback panel.
inline constexpr EventKey<> dismissFeedback{"dismissFeedback"};
/// A card flip of the question scene finished.
inline constexpr EventKey<> doneFlipEvent{"doneFlipEvent"};
// The mini-games' step-start events.
inline constexpr EventKey<> okayPlunger{"okayPlunger"};
inline constexpr EventKey<> okayTilt{"okayTilt"};
inline constexpr EventKey<> okayBubble{"okayBubble"};
inline constexpr EventKey<> okayRotate{"okayRotate"};
inline constexpr EventKey<> okayMix{"okayMix"};
inline constexpr EventKey<> okayMaze{"okayMaze"};

}  // namespace oxyra::appdata::events
