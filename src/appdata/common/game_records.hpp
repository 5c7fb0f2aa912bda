#pragma once
// The records of a game: the round values in the game-state store, the totals
// of the last finished game (`last_game_scores`), the scoreboard (scores.json,
// the ten best games) and the mini-games unlocked for practice
// (unlockedMinigames.json).
//
// Everything here reads defensively: a key or saved file of the wrong type
// reads as unset, a damaged scoreboard entry is left out (and so is never
// written back), and nothing throws.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "appdata/app_context.hpp"

namespace oxyra::appdata::game_records {

/// The totals of one finished game, as kept under `last_game_scores`.
struct GameTotals {
    int score = 0;             ///< right answers of the three question rounds
    int scorePc = 0;           ///< score / numQuestions * 100, rounded down
    std::string time = "0";    ///< the three round times together, as a time text
    int numQuestions = 0;      ///< questions asked in the game
    double minigameScore = 0;  ///< the three mini-game scores together

    [[nodiscard]] nlohmann::json toJson() const;
};

/// A number stored under `key`, or `fallback` when it is unset or not a number.
double numberOr(const AppContext& ctx, const std::string& key, double fallback);

/// A whole number stored under `key` (rounded down), or `fallback`.
int wholeOr(const AppContext& ctx, const std::string& key, int fallback);

/// The round being played: `currRound` when it is a round of the game, else 1.
int currentRound(const AppContext& ctx);
/// Questions asked in round n (`totalQuestionsPerRound` at "round_" + n; 0 for no round).
int questionsInRound(const AppContext& ctx, int round);
/// The most round n's mini-game can score (`gameSteps`; 0 for no round).
int maxMiniGameScore(int round);
/// The star places of a whole game: all mini-game steps together (6).
int maxGameStars();
/// score / questions * 100, rounded down; 0 without questions.
int percent(double score, double questions);

/// Stores round n's end time (now) and its round time (end minus start, never
/// below 0) and returns the round time in seconds. Game only, not practice.
double storeRoundTime(AppContext& ctx, int round);

/// Adds up the three rounds and stores the result under `last_game_scores`.
/// Made once per game, by the results of the last round.
GameTotals makeGameTotals(AppContext& ctx);
/// The record under `last_game_scores`; nothing when it is unset or not a
/// record. A field missing or of the wrong type reads as 0.
std::optional<GameTotals> lastGameScores(const AppContext& ctx);

/// One scoreboard entry as shown.
struct ScoreEntry {
    double score = 0;  ///< the game's percentage
    std::string time;  ///< the game's time text
    double stars = 0;  ///< the game's mini-game total; 0 when the entry has none
};

/// The scoreboard keeps the ten best games.
inline constexpr std::size_t kScoreboardSize = 10;

/// True for an entry the scoreboard can show: an object with a `score` from 0
/// to 100, a `time` of the shape "MM:SS" or "H:MM:SS" and, when present,
/// `stars` from 0 to the game's six. Anything else would be shown as it is
/// ("1e+308%", a time running over the next cell).
bool isScoreEntry(const nlohmann::json& entry);
/// The sound entries of scores.json in their order, the first ten of them
/// (each entry left out is a log line); nothing when the file is missing,
/// does not decode, or is not a list.
std::optional<nlohmann::json> loadScoreboard(const AppContext& ctx);
/// The same, read into entries (an empty list when there is none).
std::vector<ScoreEntry> readScoreboard(const AppContext& ctx);
/// Merges the game into scores.json (at its place, keeping the ten best) and
/// writes the list whole; returns the list written. A damaged or missing
/// scoreboard is replaced by a list holding this game alone.
nlohmann::json addToScoreboard(AppContext& ctx, const GameTotals& game);

/// Unlocks round n's mini-game for practice in unlockedMinigames.json. Once
/// all three are unlocked the file is no longer written. Rounds other than
/// 1 to 3 change nothing.
void unlockMinigame(AppContext& ctx, int round);
/// Which mini-games practice may offer, by round from 1; all false when the
/// file is missing or damaged.
std::vector<bool> unlockedMinigames(const AppContext& ctx);

}  // namespace oxyra::appdata::game_records
