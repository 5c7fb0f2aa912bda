/*
 * Picks the weak topics and fills a practice round with questions on them. wholeBank joins the
 * rounds into one list; weakTopics and weakTopicRound both read such a list, matching questions by
 * exact topic string.
 */
#include "appdata/main/questions/weak_topics.hpp"

#include <algorithm>

namespace oxyra::appdata::questions {

namespace {
std::size_t questionsOn(const std::vector<Question>& bank, const std::vector<std::string>& topics) {
    return static_cast<std::size_t>(std::count_if(bank.begin(), bank.end(), [&](const Question& q) {
        return std::find(topics.begin(), topics.end(), q.topic) != topics.end();
    }));
}
}  // namespace

std::vector<std::string> weakTopics(const std::vector<history::TopicShare>& shares,
                                    const std::vector<Question>& bank) {
    std::vector<std::string> out;
    for (const auto& s : shares) {
        // A topic the bank no longer asks would give the round nothing.
        if (questionsOn(bank, {s.topic}) == 0) continue;
        // The topics taken so far are counted together: two holding 4 and 3 questions make 7, so a
        // third topic is let in, while 6 and 5 make 11 and end the loop.
        if (out.size() >= 2 && (out.size() >= 3 || questionsOn(bank, out) >= kWeakTopicQuestions)) break;
        out.push_back(s.topic);
    }
    return out;
}

std::vector<Question> wholeBank(const nlohmann::json& bank, int rounds) {
    std::vector<Question> out;
    for (int r = 1; r <= rounds; ++r) {
        auto round = readRound(bank, r);
        out.insert(out.end(), std::make_move_iterator(round.begin()), std::make_move_iterator(round.end()));
    }
    return out;
}

std::vector<Question> weakTopicRound(const std::vector<Question>& bank,
                                     const std::vector<std::string>& topics, Random& random) {
    std::vector<Question> out;
    for (const Question& q : bank)
        if (std::find(topics.begin(), topics.end(), q.topic) != topics.end()) out.push_back(q);
    // Shuffling has to come before the cut: cutting first would keep the questions that stand
    // earliest in the bank.
    shuffleRound(out, random);
    if (out.size() > kWeakTopicQuestions) out.resize(kWeakTopicQuestions);
    return out;
}

}  // namespace oxyra::appdata::questions
