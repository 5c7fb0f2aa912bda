#pragma once
// The game-state keys that scenes hand values through, named once.
#include <string>

namespace oxyra::appdata::keys {

inline constexpr const char* lastScene = "lastScene";
inline constexpr const char* currRound = "currRound";
inline constexpr const char* lastGameScores = "last_game_scores";
/// The questions asked and answered in the running game, in order (answer_log).
inline constexpr const char* answered = "answered";

/// "score_" + n: right answers of question round n.
inline std::string score(int round) { return "score_" + std::to_string(round); }
/// "minigame_" + n: the mini-game score of round n.
inline std::string minigame(int round) { return "minigame_" + std::to_string(round); }
/// "time_" + n + "_start", "_end", "_total": clock seconds of round n.
inline std::string timeStart(int round) { return "time_" + std::to_string(round) + "_start"; }
inline std::string timeEnd(int round) { return "time_" + std::to_string(round) + "_end"; }
inline std::string timeTotal(int round) { return "time_" + std::to_string(round) + "_total"; }

}  // namespace oxyra::appdata::keys
