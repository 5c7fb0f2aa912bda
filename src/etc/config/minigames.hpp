#pragma once
// The mini-game configuration "etc.config.minigames".
#include <array>

namespace oxyra::etc::config::minigames {

/// Scored steps of each round's mini-game, by round from 1 (take a sample 3,
/// mix sample 2, maze 1). Each step gives 1, 0.5 or 0, so this is also the
/// most a mini-game can score and the number of its star places.
inline constexpr std::array<int, 3> gameSteps{3, 2, 1};

}  // namespace oxyra::etc::config::minigames
