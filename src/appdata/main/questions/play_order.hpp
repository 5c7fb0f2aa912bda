#pragma once
// A round's questions as the question scene asks them: read from the bank of
// the current language and put into a random play order.
#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

#include "platform/system/random.hpp"

namespace oxyra::appdata::questions {

struct Answer {
    std::string label;  ///< "" marks an empty slot: no card there
    bool isCorrect = false;
};

struct Question {
    std::string question;
    std::array<Answer, 4> answers;
    std::string correctFeedback, incorrectFeedback;
    std::string topic;  ///< "" when the bank gives none
    int round = 0;      ///< the bank round it comes from (from 1)
};

/// Round `round` (from 1) of a bank module. Members that are missing or of
/// the wrong type read as empty texts and wrong answers, so a damaged bank
/// shows gaps rather than stopping the game.
std::vector<Question> readRound(const nlohmann::json& bank, int round);

/// Sorts the questions by a key drawn uniformly from [0, 1) for each, then,
/// with fresh draws for each question in the new order, the answers of every
/// question whose four labels are all non-empty. A question with an empty
/// label keeps its answers in the bank's order.
void shuffleRound(std::vector<Question>& questions, Random& random);

}  // namespace oxyra::appdata::questions
