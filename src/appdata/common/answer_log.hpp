#pragma once
// What was asked and answered while a game (or a weak-topic practice round)
// runs: one record per question, in the order asked, kept in the game-state
// store under `answered` and never written to disk. The review of missed
// questions reads it, and a finished game's per-topic figures come from it.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "appdata/app_context.hpp"

namespace oxyra::appdata::answer_log {

struct AnsweredQuestion {
    int round = 0;         ///< the question round it was asked in (from 1)
    std::string question;  ///< the question's text
    std::string chosen;    ///< the label of the answer chosen; "" for a time-out
    std::string right;     ///< the label of the right answer
    std::string feedback;  ///< the feedback shown for a wrong answer
    std::string topic;     ///< the question's topic; "" when the bank gives none
    bool correct = false;  ///< a time-out is never correct

    [[nodiscard]] nlohmann::json toJson() const;
};

/// Forgets every record: a new game starts.
void clear(AppContext& ctx);
/// Adds a record after the others.
void add(AppContext& ctx, const AnsweredQuestion& q);
/// Every record in the order asked. Records of the wrong shape (the store is
/// shared) are left out.
std::vector<AnsweredQuestion> all(const AppContext& ctx);
/// The records answered wrong or run out of time, in the order asked: of
/// round `round`, or of every round when `round` is 0.
std::vector<AnsweredQuestion> missed(const AppContext& ctx, int round);

}  // namespace oxyra::appdata::answer_log
