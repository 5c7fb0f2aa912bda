#pragma once
// The questions of a weak-topic practice round: drawn from every round of the
// bank, from the topics with the lowest share of right answers over the last
// ten games.
#include <string>
#include <vector>

#include "appdata/common/history.hpp"
#include "appdata/main/questions/play_order.hpp"

namespace oxyra::appdata::questions {

/// A weak-topic round asks this many questions (fewer when the topics hold fewer).
inline constexpr std::size_t kWeakTopicQuestions = 10;

/// The weakest two topics of `shares` (weakest first) that the bank has
/// questions for, and the third weakest as well when those two hold fewer than
/// kWeakTopicQuestions questions; never more than three.
std::vector<std::string> weakTopics(const std::vector<history::TopicShare>& shares,
                                    const std::vector<Question>& bank);

/// Every question of the bank's rounds (1 to `rounds`), in bank order.
std::vector<Question> wholeBank(const nlohmann::json& bank, int rounds);

/// The questions of `bank` on one of `topics`, shuffled as a round is, the
/// first kWeakTopicQuestions of them.
std::vector<Question> weakTopicRound(const std::vector<Question>& bank,
                                     const std::vector<std::string>& topics, Random& random);

}  // namespace oxyra::appdata::questions
