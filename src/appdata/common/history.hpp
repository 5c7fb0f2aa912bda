#pragma once
// The history of finished games, history.json: one entry per game, oldest
// first, with its local date and time, percentage, total time, mini-game
// stars, and per topic the questions asked and answered right. The Progress
// view draws it; the weak-topic practice picks its topics from it.
//
// It reads defensively, like the other saved files: a missing or damaged file
// is no history, and a damaged entry is left out (with a log line), so it is
// never written back.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "appdata/app_context.hpp"
#include "appdata/common/answer_log.hpp"
#include "appdata/common/game_records.hpp"

namespace oxyra::appdata::history {

struct TopicCount {
    int asked = 0, right = 0;
};

struct GameEntry {
    std::string date;  ///< local time, "2024-03-05T10:00:00"
    int score = 0;     ///< the game's percentage
    std::string time;  ///< the game's total time text
    double stars = 0;  ///< the game's mini-game total
    std::map<std::string, TopicCount> topics;

    [[nodiscard]] nlohmann::json toJson() const;
    /// The date as clock seconds (the date is checked on reading, so it parses).
    [[nodiscard]] std::int64_t seconds() const;
};

/// The file keeps the newest games only.
inline constexpr std::size_t kMostGames = 500;
/// The topic figures look at the newest games only.
inline constexpr std::size_t kRecentGames = 10;

/// The entry, or nothing when it is damaged: not an object, a date that is
/// not a local time, a score outside 0 to 100, a time that is no time text,
/// stars outside 0 to the game's six, or topic counts that are not whole
/// numbers with 0 <= right <= asked.
std::optional<GameEntry> readEntry(const nlohmann::json& entry);
/// The sound entries, oldest first; none when the file is missing or damaged.
std::vector<GameEntry> load(const AppContext& ctx);
/// The questions asked and answered right per topic; questions without a
/// topic are left out.
std::map<std::string, TopicCount> countTopics(const std::vector<answer_log::AnsweredQuestion>& answers);
/// The entry of the game just finished: now, its totals, the topics of its answer log.
GameEntry entryFor(const AppContext& ctx, const game_records::GameTotals& totals);
/// Adds the game after the others, drops the oldest beyond kMostGames and
/// writes the file whole.
void append(AppContext& ctx, const GameEntry& game);

/// A topic's share of right answers over the newest games.
struct TopicShare {
    std::string topic;
    int asked = 0, right = 0;
    [[nodiscard]] double share() const { return asked > 0 ? static_cast<double>(right) / asked : 0; }
};
/// Every topic asked in the newest kRecentGames games, weakest first (equal
/// shares by topic name, so the order is the same every time).
std::vector<TopicShare> recentShares(const std::vector<GameEntry>& games);

}  // namespace oxyra::appdata::history
