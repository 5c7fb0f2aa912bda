/*
 * Turns finished games into entries of one saved JSON list and back, and sums their topic counts.
 * entryFor builds an entry from the game's totals and the answer log; append puts it behind what
 * load returns and saves the list again. load passes each element through readEntry, which takes
 * an entry whole or not at all. recentShares counts from the end of its vector, so it needs load's
 * order.
 */
#include "appdata/common/history.hpp"

#include <algorithm>
#include <cmath>

#include "platform/system/clock.hpp"

namespace oxyra::appdata::history {

namespace {
using json = nlohmann::json;

bool wholeWithin(const json& v, double lo, double hi) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // 7.0 passes like 7, while 7.5 fails, so the later get<int>() loses nothing.
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

std::optional<std::map<std::string, TopicCount>> readTopics(const json& topics) {
    if (!topics.is_object()) return std::nullopt;
    std::map<std::string, TopicCount> out;
    for (const auto& [name, c] : topics.items()) {
        // One bad topic rejects the whole entry. The contains() checks come first because
        // operator[] on a const object needs the key to exist.
        if (name.empty() || !c.is_object() || !c.contains("asked") || !c.contains("right"))
            return std::nullopt;
        // A game asks 22 questions; a thousand leaves room for longer games.
        if (!wholeWithin(c["asked"], 0, 1000) || !wholeWithin(c["right"], 0, c["asked"].get<double>()))
            return std::nullopt;
        out[name] = {c["asked"].get<int>(), c["right"].get<int>()};
    }
    return out;
}

}  // namespace

json GameEntry::toJson() const {
    // Starts as an object, not null: readTopics refuses null, so a game without topics would be
    // lost on the next load.
    json t = json::object();
    for (const auto& [name, c] : topics) t[name] = {{"asked", c.asked}, {"right", c.right}};
    return {{"date", date}, {"score", score}, {"time", time}, {"stars", stars}, {"topics", t}};
}

std::int64_t GameEntry::seconds() const { return Clock::parseLocal(date.c_str()).value_or(0); }

std::optional<GameEntry> readEntry(const json& e) {
    if (!e.is_object()) return std::nullopt;
    // The scoreboard's checks of score, time and stars hold here too.
    const json asScore = {{"score", e.value("score", json())},
                          {"time", e.value("time", json())},
                          {"stars", e.value("stars", json())}};
    if (!game_records::isScoreEntry(asScore) || !wholeWithin(e["score"], 0, 100)) return std::nullopt;
    auto date = e.find("date");
    if (date == e.end() || !date->is_string() || !Clock::parseLocal(date->get<std::string>().c_str()))
        return std::nullopt;
    auto topics = readTopics(e.value("topics", json()));
    if (!topics) return std::nullopt;
    return GameEntry{date->get<std::string>(), e["score"].get<int>(), e["time"].get<std::string>(),
                     e["stars"].get<double>(), std::move(*topics)};
}

std::vector<GameEntry> load(const AppContext& ctx) {
    std::vector<GameEntry> out;
    auto file = ctx.file_io.loadData(ctx.app.files.history);
    if (!file || !file->is_array()) return out;
    for (const auto& e : *file) {
        if (auto entry = readEntry(e)) {
            out.push_back(std::move(*entry));
            continue;
        }
        // Cut: a damaged entry may be any size.
        ctx.log("Leaving out a damaged history.json entry: " + e.dump().substr(0, 120));
    }
    return out;
}

std::map<std::string, TopicCount> countTopics(const std::vector<answer_log::AnsweredQuestion>& answers) {
    std::map<std::string, TopicCount> out;
    for (const auto& a : answers) {
        if (a.topic.empty()) continue;
        TopicCount& c = out[a.topic];
        ++c.asked;
        if (a.correct) ++c.right;
    }
    return out;
}

GameEntry entryFor(const AppContext& ctx, const game_records::GameTotals& t) {
    // This format must stay one that Clock::parseLocal accepts, or readEntry drops the entry on
    // the next load.
    return {Clock::formatLocal(ctx.rt.clock.seconds(), "%Y-%m-%dT%H:%M:%S"), t.scorePc, t.time, t.minigameScore,
            countTopics(answer_log::all(ctx))};
}

void append(AppContext& ctx, const GameEntry& game) {
    std::vector<GameEntry> games = load(ctx);
    games.push_back(game);
    // With 501 games, drop is 1 and index 0 goes. Comparing first keeps the unsigned subtraction
    // from wrapping.
    const std::size_t drop = games.size() > kMostGames ? games.size() - kMostGames : 0;
    json list = json::array();
    for (std::size_t i = drop; i < games.size(); ++i) list.push_back(games[i].toJson());
    if (!ctx.file_io.saveData(ctx.app.files.history, list))
        ctx.log(FileIO::saveFailed(ctx.app.files.history));
}

std::vector<TopicShare> recentShares(const std::vector<GameEntry>& games) {
    std::map<std::string, TopicShare> sums;
    const std::size_t from = games.size() > kRecentGames ? games.size() - kRecentGames : 0;
    for (std::size_t i = from; i < games.size(); ++i)
        for (const auto& [name, c] : games[i].topics) {
            // Counts are pooled, not shares averaged: 1 of 1 and 1 of 4 give 2 of 5, a share of
            // 0.4.
            TopicShare& s = sums[name];
            s.topic = name;
            s.asked += c.asked;
            s.right += c.right;
        }
    std::vector<TopicShare> out;
    // A stored topic may have asked 0; its share of 0 would rank it among the weakest.
    for (auto& [name, s] : sums)
        if (s.asked > 0) out.push_back(s);
    // The map yields topics by name, and only a stable sort is sure to keep that order between
    // equal shares.
    std::stable_sort(out.begin(), out.end(),
                     [](const TopicShare& a, const TopicShare& b) { return a.share() < b.share(); });
    return out;
}

}  // namespace oxyra::appdata::history
