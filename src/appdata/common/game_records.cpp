/*
 * Turns what the rounds leave in the game-state store into a finished game's figures, and keeps
 * the scoreboard and the unlocked mini-games in saved files. storeRoundTime writes a round's
 * length, makeGameTotals adds the rounds up and stores the result for lastGameScores, and
 * addToScoreboard merges such totals into the saved list. Numbers are checked for type before use:
 * a bad one gives way to a fallback, while a bad scoreboard entry is left out whole. A round with
 * no stored time counts as zero seconds.
 */
#include "appdata/common/game_records.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "appdata/common/helper.hpp"
#include "appdata/common/keys.hpp"
#include "etc/config/minigames.hpp"

namespace oxyra::appdata::game_records {

namespace {
using json = nlohmann::json;

double numberIn(const json& record, const char* field, double fallback = 0) {
    if (!record.is_object()) return fallback;
    auto it = record.find(field);
    return it != record.end() && it->is_number() ? it->get<double>() : fallback;
}

/// A whole number from a JSON number, kept to what an int holds.
int whole(double v) {
    // Tested before the clamp, which lets NaN through; converting NaN to int is undefined.
    if (!std::isfinite(v)) return 0;
    // Rounds down, not towards zero: 7.9 gives 7 and -0.5 gives -1. The bounds fit a 32-bit int.
    return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9));
}

/// Longer than any round is played (a year); keeps damaged times printable.
constexpr double kLongestRound = 365.0 * 24 * 3600;

/// The member names of unlockedMinigames.json, by round from 1.
std::string gameMember(int round) { return "game_" + std::to_string(round); }
}  // namespace

json GameTotals::toJson() const {
    return {{"score", score},
            {"scorePc", scorePc},
            {"time", time},
            {"numQuestions", numQuestions},
            {"minigameScore", minigameScore}};
}

// The fallback serves twice: for an absent key, and for a stored value that is not a number.
double numberOr(const AppContext& ctx, const std::string& key, double fallback) {
    const json v = ctx.gamestate.get(key, fallback);
    return v.is_number() ? v.get<double>() : fallback;
}

int currentRound(const AppContext& ctx) {
    const double n = numberOr(ctx, keys::currRound, 1);
    // A round outside the game would read no question count and no star places.
    if (n != std::floor(n) || n < 1 || n > ctx.app.totalMinigames) return 1;
    // The cast loses nothing: n is whole and in range here, and NaN was turned away because it
    // never equals its own floor.
    return static_cast<int>(n);
}

// A round without an entry has 0 questions, so it adds nothing to the total that percent() divides
// by.
int questionsInRound(const AppContext& ctx, int round) {
    auto it = ctx.app.totalQuestionsPerRound.find("round_" + std::to_string(round));
    return it != ctx.app.totalQuestionsPerRound.end() ? it->second : 0;
}

int maxMiniGameScore(int round) {
    const auto& steps = etc::config::minigames::gameSteps;
    if (round < 1 || round > static_cast<int>(steps.size())) return 0;
    return steps[static_cast<std::size_t>(round - 1)];
}

int maxGameStars() {
    const auto& steps = etc::config::minigames::gameSteps;
    return std::accumulate(steps.begin(), steps.end(), 0);
}

// Gives a whole percentage, rounded down: 7 of 9 is 700 / 9 = 77.7, so 77. Written as a negated
// test, the guard catches NaN as well as zero and negative counts.
int percent(double score, double questions) {
    if (!(questions > 0)) return 0;
    // score * 100 is exact for whole scores, so the one division rounds down correctly.
    return whole(score * 100.0 / questions);
}

int wholeOr(const AppContext& ctx, const std::string& key, int fallback) {
    return whole(numberOr(ctx, key, fallback));
}

// Without a stored start the end stands in for it and the round lasts 0 seconds. A start of 100
// and an end of 190 store a total of 90.
double storeRoundTime(AppContext& ctx, int round) {
    const std::int64_t end = ctx.rt.clock.seconds();
    const double start = numberOr(ctx, keys::timeStart(round), static_cast<double>(end));
    // A clock set back during the round gives no negative round time.
    const auto total = static_cast<std::int64_t>(
        std::clamp(static_cast<double>(end) - std::floor(start), 0.0, kLongestRound));
    ctx.gamestate.set(keys::timeEnd(round), end);
    ctx.gamestate.set(keys::timeTotal(round), total);
    return static_cast<double>(total);
}

GameTotals makeGameTotals(AppContext& ctx) {
    double score = 0, seconds = 0, stars = 0;
    int questions = 0;
    for (int i = 1; i <= ctx.app.totalMinigames; ++i) {
        score += numberOr(ctx, keys::score(i), 0);
        questions += questionsInRound(ctx, i);
        // Clamped round by round, so one damaged total can neither take time off the others nor
        // swamp the sum.
        seconds += std::clamp(numberOr(ctx, keys::timeTotal(i), 0), 0.0, kLongestRound);
        stars += numberOr(ctx, keys::minigame(i), 0);
    }
    GameTotals t;
    t.score = whole(score);
    // Worked out from the sums, not averaged over rounds: 4 of 5 and 5 of 10 give 900 / 15 = 60,
    // not 65.
    t.scorePc = percent(score, questions);
    t.time = helper::getTimeAsStr(seconds);
    t.numQuestions = questions;
    t.minigameScore = stars;
    ctx.gamestate.set(keys::lastGameScores, t.toJson());
    return t;
}

// Reads field by field, so a damaged field falls back to 0 (or "0" for the time) and the rest
// survive. Nothing is returned only when the record is not an object.
std::optional<GameTotals> lastGameScores(const AppContext& ctx) {
    const json r = ctx.gamestate.get(keys::lastGameScores);
    if (!r.is_object()) return std::nullopt;
    GameTotals t;
    t.score = whole(numberIn(r, "score"));
    t.scorePc = whole(numberIn(r, "scorePc"));
    auto time = r.find("time");
    t.time = time != r.end() && time->is_string() ? time->get<std::string>() : "0";
    t.numQuestions = whole(numberIn(r, "numQuestions"));
    t.minigameScore = numberIn(r, "minigameScore");
    return t;
}

namespace {
/// "MM:SS" or "H:MM:SS" (hours in up to five digits), minutes and seconds
/// below 60: the shapes getTimeAsStr writes.
bool isTimeText(const std::string& t) {
    const auto colon = t.find(':');
    if (colon == std::string::npos) return false;
    // A second colon is what marks hours: "1:02:03" splits into "1" and "02:03", while "02:03" has
    // none. A leading colon, as in ":02:03", leaves the hours empty, and the whole text then fails
    // the length test below.
    const std::string hours = t.find(':', colon + 1) == std::string::npos ? "" : t.substr(0, colon);
    const std::string rest = hours.empty() ? t : t.substr(colon + 1);
    auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    if (!hours.empty() && (hours.size() > 5 || !digits(hours))) return false;
    if (rest.size() != 5 || rest[2] != ':') return false;
    const std::string mm = rest.substr(0, 2), ss = rest.substr(3);
    // Comparing as text works because both parts are exactly two digits: "59" sorts before "60".
    return digits(mm) && digits(ss) && mm < "60" && ss < "60";
}

bool numberWithin(const json& v, double lo, double hi) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d >= lo && d <= hi;
}
}  // namespace

// Score and time are required, stars may be absent. readScoreboard relies on this when it reads
// the first two without checks and the stars with a default.
bool isScoreEntry(const json& e) {
    if (!e.is_object()) return false;
    auto score = e.find("score"), time = e.find("time"), stars = e.find("stars");
    if (score == e.end() || !numberWithin(*score, 0, 100)) return false;
    if (time == e.end() || !time->is_string() || !isTimeText(time->get<std::string>())) return false;
    return stars == e.end() || numberWithin(*stars, 0, maxGameStars());
}

// Nothing means no usable file; an empty array means a file whose entries were all left out, or
// that had none.
std::optional<json> loadScoreboard(const AppContext& ctx) {
    auto file = ctx.file_io.loadData(ctx.app.files.scores);
    if (!file || !file->is_array()) return std::nullopt;
    json list = json::array();
    for (const auto& e : *file) {
        if (!isScoreEntry(e)) {
            // Cut: a damaged entry may be any size.
            ctx.log("Leaving out a damaged scores.json entry: " + e.dump().substr(0, 120));
            continue;
        }
        // Keeps the first good entries in file order. The loop goes on past the cap, so later
        // damaged entries are still logged.
        if (list.size() < kScoreboardSize) list.push_back(e);
    }
    return list;
}

std::vector<ScoreEntry> readScoreboard(const AppContext& ctx) {
    std::vector<ScoreEntry> out;
    auto list = loadScoreboard(ctx);
    if (!list) return out;
    for (const auto& e : *list)
        out.push_back({e["score"].get<double>(), e["time"].get<std::string>(), numberIn(e, "stars")});
    return out;
}

json addToScoreboard(AppContext& ctx, const GameTotals& game) {
    // The score saved is the percentage, not the count of right answers, which is why isScoreEntry
    // holds it to 0 to 100.
    const json entry = {{"score", game.scorePc}, {"time", game.time}, {"stars", game.minigameScore}};
    const auto stored = loadScoreboard(ctx);
    const json list = stored ? helper::sortScoreboard(*stored, entry) : json::array({entry});
    // The game still shows in this screen's scoreboard; only the next start loses it.
    if (!ctx.file_io.saveData(ctx.app.files.scores, list)) ctx.log(FileIO::saveFailed(ctx.app.files.scores));
    return list;
}

// One flag per entry of gameSteps, round 1 at index 0. Whatever is not a plain true, a missing
// file included, reads as locked.
std::vector<bool> unlockedMinigames(const AppContext& ctx) {
    std::vector<bool> out(etc::config::minigames::gameSteps.size(), false);
    auto file = ctx.file_io.loadData(ctx.app.files.unlockedMinigames);
    if (!file || !file->is_object()) return out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto it = file->find(gameMember(static_cast<int>(i) + 1));
        out[i] = it != file->end() && it->is_boolean() && it->get<bool>();
    }
    return out;
}

void unlockMinigame(AppContext& ctx, int round) {
    std::vector<bool> unlocked = unlockedMinigames(ctx);
    if (round < 1 || round > static_cast<int>(unlocked.size())) return;
    // With every mini-game already unlocked there is nothing to change, so the write is skipped.
    if (std::all_of(unlocked.begin(), unlocked.end(), [](bool b) { return b; })) return;
    unlocked[static_cast<std::size_t>(round - 1)] = true;
    // Built anew from the flags, so members missing or malformed in the old file are written as
    // false and unknown ones are dropped.
    json file = json::object();
    for (std::size_t i = 0; i < unlocked.size(); ++i)
        file[gameMember(static_cast<int>(i) + 1)] = static_cast<bool>(unlocked[i]);
    if (!ctx.file_io.saveData(ctx.app.files.unlockedMinigames, file))
        ctx.log(FileIO::saveFailed(ctx.app.files.unlockedMinigames));
}

}  // namespace oxyra::appdata::game_records
