/*
 * Keeps the answer records as one JSON array in the game-state store. Writing appends to that
 * array and reading turns it back into structs, checking shapes on the way, so a value of another
 * type under the key costs records but does not throw. The filter for missed questions works on
 * the decoded list.
 */
#include "appdata/common/answer_log.hpp"

#include "appdata/common/keys.hpp"

namespace oxyra::appdata::answer_log {

namespace {
using json = nlohmann::json;

// An absent or non-text field becomes "", so a text field alone never drops a record.
std::string textIn(const json& o, const char* field) {
    auto it = o.find(field);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

json AnsweredQuestion::toJson() const {
    return {{"round", round},       {"question", question}, {"chosen", chosen},  {"right", right},
            {"feedback", feedback}, {"topic", topic},       {"correct", correct}};
}

void clear(AppContext& ctx) { ctx.gamestate.set(keys::answered, nullptr); }

void add(AppContext& ctx, const AnsweredQuestion& q) {
    json list = ctx.gamestate.has(keys::answered) ? ctx.gamestate.get(keys::answered) : json::array();
    // Another type under the key is replaced by a fresh array, since push_back throws on, say, a
    // text.
    if (!list.is_array()) list = json::array();
    list.push_back(q.toJson());
    ctx.gamestate.set(keys::answered, std::move(list));
}

std::vector<AnsweredQuestion> all(const AppContext& ctx) {
    std::vector<AnsweredQuestion> out;
    if (!ctx.gamestate.has(keys::answered)) return out;
    const json list = ctx.gamestate.get(keys::answered);
    if (!list.is_array()) return out;
    for (const auto& r : list) {
        // Only `round` and `correct` are required, because missed() filters on them.
        if (!r.is_object() || !r.contains("round") || !r["round"].is_number_integer() ||
            !r.contains("correct") || !r["correct"].is_boolean())
            continue;
        out.push_back({r["round"].get<int>(), textIn(r, "question"), textIn(r, "chosen"), textIn(r, "right"),
                       textIn(r, "feedback"), textIn(r, "topic"), r["correct"].get<bool>()});
    }
    return out;
}

std::vector<AnsweredQuestion> missed(const AppContext& ctx, int round) {
    std::vector<AnsweredQuestion> out;
    for (auto& q : all(ctx))
        if (!q.correct && (round == 0 || q.round == round)) out.push_back(std::move(q));
    return out;
}

}  // namespace oxyra::appdata::answer_log
