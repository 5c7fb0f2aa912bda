/*
 * Turns a bank's JSON into questions and puts them into random order. readRound checks types as it
 * goes and fills gaps with empty values; shuffleRound then reorders questions and answers with one
 * shared helper, drawing from the caller's generator, so the same seed and bank give the same
 * order.
 */
#include "appdata/main/questions/play_order.hpp"

#include <algorithm>
#include <utility>

namespace oxyra::appdata::questions {

namespace {
std::string textOf(const nlohmann::json& o, const char* key) {
    if (!o.is_object()) return {};
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Draws one key per item and sorts by it: keys 0.8, 0.1, 0.5 for A, B, C give B, C, A. Equal keys
// keep their earlier order.
template <class T>
void sortByRandomKeys(std::vector<T>& items, Random& random) {
    std::vector<std::pair<double, T>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items) keyed.emplace_back(random.unit(), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}
}  // namespace

std::vector<Question> readRound(const nlohmann::json& bank, int round) {
    std::vector<Question> out;
    // The lower bound is tested before the cast, which would turn a negative round into a huge
    // number.
    if (!bank.is_array() || round < 1 || static_cast<std::size_t>(round) > bank.size()) return out;
    const nlohmann::json& list = bank[static_cast<std::size_t>(round - 1)];
    if (!list.is_array()) return out;
    for (const auto& q : list) {
        Question question{textOf(q, "question"),        {},
                          textOf(q, "correctFeedback"), textOf(q, "incorrectFeedback"),
                          textOf(q, "topic"),           round};
        if (q.is_object() && q.contains("answers") && q["answers"].is_array()) {
            const auto& answers = q["answers"];
            // Answers beyond the fourth are ignored, and missing ones leave their slots empty.
            for (std::size_t i = 0; i < 4 && i < answers.size(); ++i) {
                const auto& a = answers[i];
                // The type is checked before get, which throws on a mismatch; a text "true"
                // therefore counts as wrong.
                const bool right = a.is_object() && a.contains("isCorrect") && a["isCorrect"].is_boolean() &&
                                   a["isCorrect"].get<bool>();
                question.answers[i] = {textOf(a, "label"), right};
            }
        }
        out.push_back(std::move(question));
    }
    return out;
}

void shuffleRound(std::vector<Question>& questions, Random& random) {
    sortByRandomKeys(questions, random);
    for (auto& q : questions) {
        const bool full =
            std::all_of(q.answers.begin(), q.answers.end(), [](const Answer& a) { return !a.label.empty(); });
        if (!full) continue;
        std::vector<Answer> answers(q.answers.begin(), q.answers.end());
        // Label and rightness move together as one Answer, so the right answer stays right in its
        // new slot.
        sortByRandomKeys(answers, random);
        std::copy(answers.begin(), answers.end(), q.answers.begin());
    }
}

}  // namespace oxyra::appdata::questions
