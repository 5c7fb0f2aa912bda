// Checks the shipped teaching content: the translation table and the nine question banks.
//
// The resource folder comes from the build: -DOXYRA_RESOURCE_DIR="/path/to/resources".
// Only GoogleTest and nlohmann-json are used, so the content can be checked without the app.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef OXYRA_RESOURCE_DIR
#error "OXYRA_RESOURCE_DIR must name the resource folder"
#endif

namespace {

using nlohmann::json;

// Reads the translation table and one question bank per language, each loaded when a test first
// asks for it and then kept, so the tests can run in any order. Most rules live in plain functions
// that take JSON and return a list of problem lines, or a short text that is empty when nothing is
// wrong. The tests over the real banks join such a list into one failure message, and the tests
// with broken samples feed the same functions small hand-made data to show that they do report.
// The names in this list drive both halves: each is a field of a table entry and the file name of
// a bank.
const std::vector<std::string> kLanguages = {"english",    "german",  "french",   "dutch",  "italian",
                                             "portuguese", "spanish", "japanese", "chinese"};

// Upper-case tokens: every entry carries all nine languages, english included.
const std::vector<std::string> kTokenKeys = {
    "BUBBLE_BEST",       "BUBBLE_POOR",     "CERTIFICATE_SAVED",  "CERTIFICATE_SHARED",
    "CERTIFICATE_DOWNLOADED", "CERTIFICATE_DRAFT_SAVED", "CERTIFICATE_NOT_SAVED", "DRAG_BEST",
    "DRAG_GOOD",         "DRAG_POOR",       "DRAG_TOO_FAR",       "DRAG_TOO_SHORT",
    "FINGERTIP_SWIPE",   "FLICK_SYRINGE",
    "INVERT_180_REPEAT", "KEYS_MAZE",       "KEYS_TILT_SAMPLE",   "KEYS_TURN_OVER",
    "MAZE_LOST",         "MAZE_PROMPT",     "MAZE_PROMPT_IPAD",
    "MAZE_WON",          "MINIGAME_X",      "PULL_BACK_PLUNGER",  "PUNCTURE_ARTERY_45_DEG",
    "ROUND_X",           "ROUND_X_RESULTS", "RUB_BEST",           "RUB_GOOD_FAST",
    "RUB_GOOD_SLOW",     "RUB_POOR_FAST",   "RUB_POOR_SLOW",      "RUINED_TOO_FAST",
    "RUINED_TOO_SLOW",   "SAMPLE_BEST",     "SAMPLE_GOOD",        "SAMPLE_POOR",
    "SET_PLUNGER",       "TAP_BUBBLES",     "TAP_TO_TAKE_SAMPLE", "TILT_BEST",
    "TILT_FAST",         "TILT_SLOW",       "TILT_TO_PUNCTURE",   "VIDEO_X",
    // the question topics
    "appdata.topic.site", "appdata.topic.devices", "appdata.topic.air_mixing", "appdata.topic.transport",
    "appdata.topic.patient", "appdata.topic.analysis"};

// Keys that are the English text itself: the eight other languages and no english field.
const std::vector<std::string> kTextKeys = {
    // interface texts
    "Oxyra", "Main Menu", "Play", "Practice", "Scoreboard", "Course Material", "Watch Video", "Videos",
    "Language", "Back", "Quit", "Okay", "Start", "Updated", "Turn your phone upright", "Error", "Network Error",
    "There was an issue downloading one or more images", "The downloaded file is not a valid image.",
    "There is no connection to the server.", "The server did not answer.", "The server answered with an error.",
    "The download was cut off.", "The course is stored on this device: X pictures.",
    "This video is not available yet.", "Arterial puncture", "Mixing the sample", "Delivery to the analyser",
    "Question",
    "Time", "Time's up!", "Mins", "degrees", "Excellent",
    "Good", "Poor", "Locked", "Next Round", "Play Again", "Practice Menu", "Practice Results",
    "Review Answers", "No answer", "Progress", "Weak Topics",
    "Overall Scores", "Overall Results", "Certificate", "Certificate Saved", "My Certificate", "Email Certificate",
    "Enter your name here", "Please enter your name for the certificate", "Vandra Oxyra App Certificate",
    "Sample Taking", "Sample Mixing", "Sample Delivery", "Hospital Maze!",
    "Sample taken at FINAL_AVG degrees",
    // language names
    "English", "German", "French", "Dutch", "Italian", "Portuguese", "Spanish", "Japanese", "Chinese",
    // course-material labels
    "Introduction", "Collection Devices", "Anticoagulant", "Sample Site", "Patient Preparation",
    "Sample Collection", "Sample Treatment and Transport", "Immediate Pre-Analysis", "Summary",
    "Blood Gas Parameters", "Terms of Use", "pH", "H+", "pO2", "pCO2", "Na+", "K+", "Cl-", "Ca++", "Glu",
    "Lac", "ctHb", "sO2%", "O2Hb", "HHb", "COHb", "MetHb", "SulfHb", "Bilirubin", "Hct", "HCO3-", "BE",
    "Urea"};

// Each capital X of these texts is replaced by the round number (the video's for VIDEO_X).
const std::vector<std::string> kRoundPlaceholderKeys = {"ROUND_X", "MINIGAME_X", "ROUND_X_RESULTS", "VIDEO_X"};
// Must match the entry in kTextKeys letter for letter, because the text is itself the lookup key.
const std::string kAngleKey = "Sample taken at FINAL_AVG degrees";

// The question scene asks 5, 7 and 10 questions; the banks hold more so that plays differ.
const std::vector<std::size_t> kMinQuestionsPerRound = {15, 21, 30};
// A label of exactly 75 bytes still counts as short; reporting starts at 76.
constexpr std::size_t kLongLabelBytes = 75;

// A player who picks the longest answer, or always the same slot, must not score well.
// Shares are per round, in whole percent so that 3 of 15 sits exactly on 20 %.
struct CueLimits {
    // A tie with a wrong answer does not count as longest. The lower bound matters as much as the
    // upper one: if the right answer were never the longest, a player could always strike out the
    // longest label.
    int minLongestPercent;  // questions whose right answer is strictly the longest label
    int maxLongestPercent;
    int maxRatioPercent;  // right answer over the longest wrong one: never reached
    int minSlotPercent;   // right answers authored in each of the four slots
    int maxSlotPercent;
};
// In a round of 15, 20 to 30 % leaves 3 or 4 questions, since 4.5 is out of reach; in a round of
// 21 it leaves 5 or 6, and in one of 30 it leaves 6 to 9. The slot limits can be met at each of
// these sizes, for example 4+4+4+3 = 15 and 6+5+5+5 = 21. Check that such a split still exists
// before narrowing the range or changing a round size.
constexpr CueLimits kCueLimits = {20, 30, 125, 20, 30};

// A Japanese or Chinese character takes three UTF-8 bytes and often stands for a whole word,
// so there the length a reader sees is the number of code points; elsewhere bytes will do.
const std::set<std::string> kCodePointLanguages = {"japanese", "chinese"};

const std::string kResourceDir = OXYRA_RESOURCE_DIR;

// Records a test failure and returns a null value when the file can't be opened or parsed.
// ADD_FAILURE does not stop the test, so callers have to look at the type of the result before
// they index into it.
json loadJson(const std::string& relativePath) {
    const std::string path = kResourceDir + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path;
        return json();
    }
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        // The parser's message carries the position of the error, which is the quickest way to
        // find it in a long bank.
        ADD_FAILURE() << path << " is not valid JSON: " << e.what();
        return json();
    }
}

const json& translations() {
    // Loaded on the first call. A failed load is kept as null too, so the file error is reported
    // once, in whichever test asked first, and later tests see just the null value.
    static const json table = loadJson("etc/config/translations.json");
    return table;
}

const json& bank(const std::string& language) {
    // A map: references to its values stay valid as more banks are loaded.
    static std::map<std::string, json> cache;
    auto it = cache.find(language);
    // The language name becomes the file name, so a new entry in kLanguages needs a bank file of
    // that name. A bank that failed to load is stored as null and not read again.
    if (it == cache.end())
        it = cache.emplace(language, loadJson("etc/config/questions/languages/" + language + ".json")).first;
    return it->second;
}

// The type is tested first because get<std::string>() throws on a value that is not a string.
bool isNonEmptyString(const json& value) { return value.is_string() && !value.get<std::string>().empty(); }

// Decodes the UTF-8 code point that starts at byte `pos`; returns 0 for a malformed sequence.
char32_t codePointAt(const std::string& text, std::size_t pos, std::size_t* length) {
    // Plain char may be signed, and then a byte such as 0xC3 would be negative and fail the
    // comparisons with the lead-byte masks below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Needs pos < text.size(). The high bits of this byte tell how many continuation bytes follow,
    // and the low bits that remain are the top bits of the code point.
    const unsigned char lead = byte(pos);
    std::size_t extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        *length = 1;
        // A continuation byte (0x80 to 0xBF) met where a character should start ends up here, as
        // do 0xF8 and above. The length of 1 lets the caller step over the bad byte and try again
        // at the next one.
        return 0;
    }
    // The last byte needed is at pos + extra, so that index must lie inside the text before the
    // loop reads it. A three-byte lead at position 0 of a two-byte text gives 0 + 2 >= 2 and is
    // refused.
    if (pos + extra >= text.size() && extra > 0) {  // sequence cut off at the end
        *length = 1;
        return 0;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        // A continuation byte has the form 10xxxxxx. Anything else means that the character broke
        // off early, and the byte found here may start a character of its own, so it is not
        // skipped.
        if ((byte(pos + i) & 0xC0) != 0x80) {
            *length = 1;
            return 0;
        }
        // Each continuation byte adds six bits. For "é", the bytes 0xC3 0xA9, the lead leaves 3,
        // and (3 << 6) | 0x29 = 192 + 41 = 233, which is U+00E9.
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    *length = extra + 1;
    return value;
}

// Gives one entry per character, and one 0 for each byte that could not be decoded, so the size of
// the result serves as the length in characters. An empty text gives an empty list.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        out.push_back(codePointAt(text, pos, &length));
        // The length is at least 1 even for a malformed sequence, so the loop moves forward each
        // time and ends.
        pos += length;
    }
    return out;
}

// Relies on codePointAt giving 0 for a malformed sequence. A NUL character decodes to 0 as well,
// so a text that holds one is refused too.
bool isValidUtf8(const std::string& text) {
    const auto points = codePoints(text);
    return std::find(points.begin(), points.end(), char32_t{0}) == points.end();
}

// Latin letters, including the accented ones of the European languages.
bool isLatinLetter(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
    // U+00C0 to U+024F holds the accented Latin letters, but the multiplication sign U+00D7 and
    // the division sign U+00F7 sit among them and are taken out.
    return c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7;
}

// Every capital X is the place of the round number, so none may sit inside a word.
std::string placeholderProblem(const std::string& text) {
    // Works on code points, not bytes, so that the neighbour of an X is a whole character. In "ÉX"
    // the byte before the X is just the tail of "É" and would not be seen as a letter.
    const auto points = codePoints(text);
    bool found = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] != U'X') continue;
        found = true;
        // Only Latin neighbours count, so "第X轮" passes although the X touches characters on both
        // sides. Digits and punctuation may touch the X as well. In "Runde X: Xylit" the first X
        // passes and the second fails on the "y" after it.
        if ((i > 0 && isLatinLetter(points[i - 1])) ||
            (i + 1 < points.size() && isLatinLetter(points[i + 1]))) {
            return "a capital X inside a word";
        }
    }
    // An empty result means that the text is in order. A lower-case x is not a placeholder, so a
    // text with nothing else is reported as having none.
    return found ? "" : "no X placeholder";
}

// Changes A to Z and leaves other bytes alone, so multi-byte UTF-8 characters come through whole.
// Accented capitals keep their case.
std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// Gives the index of the first right answer, or the number of answers if there is none, so a
// caller that uses the result as an index must know that a right answer exists. The question must
// be an object with an "answers" array, since operator[] on a const value needs the key to be
// there.
std::size_t correctIndex(const json& question) {
    const json& answers = question["answers"];
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].value("isCorrect", false)) return i;
    }
    return answers.size();
}

// Adding half of the whole before dividing rounds to the nearest percent: 2 of 3 gives (200 + 1) /
// 3 = 67. The figure is for reading only. 10 of 33 prints as 30 % but lies above a limit of 30 %,
// because percentWithin compares without rounding.
std::string percentText(std::size_t part, std::size_t whole) {
    return std::to_string(part) + " of " + std::to_string(whole) + " questions (" +
           std::to_string(whole == 0 ? 0 : (part * 100 + whole / 2) / whole) + " %)";
}

// Multiplies instead of dividing, so nothing is rounded and both limits are inclusive: 3 of 15 at
// 20 % compares 300 with 300 and passes, while 5 of 15 at 30 % compares 500 with 450 and fails.
// With a whole of 0 both sides are 0 and the result is true, so a round without countable
// questions raises no share problem.
bool percentWithin(std::size_t part, std::size_t whole, int minPercent, int maxPercent) {
    const std::size_t scaled = part * 100;
    return scaled >= static_cast<std::size_t>(minPercent) * whole &&
           scaled <= static_cast<std::size_t>(maxPercent) * whole;
}

// Questions that break the invariants (not four answers, not one right answer) are left to
// the invariant test, so that one fault is not reported three times.
bool hasFourAnswersAndOneRight(const json& question) {
    // value() returns a new object, and binding it to a const reference keeps it alive to the end
    // of the function. It throws unless the question is an object; a missing "answers" gives an
    // empty array, which fails the size test.
    const json& answers = question.value("answers", json::array());
    if (!answers.is_array() || answers.size() != 4) return false;
    return std::count_if(answers.begin(), answers.end(), [](const json& answer) {
               return answer.is_object() && answer.value("isCorrect", false);
           }) == 1;
}

// Problems with the answer lengths of one round: the ratio per question, then the share of
// questions whose right answer is strictly the longest.
std::vector<std::string> lengthCueProblems(const json& round, bool countCodePoints, const CueLimits& limits) {
    // One measure is used for right and wrong answers alike, so the ratio compares like with like.
    // A missing label counts as length 0.
    const auto measure = [&](const json& answer) {
        const std::string label = answer.value("label", std::string());
        return countCodePoints ? codePoints(label).size() : label.size();
    };
    const char* unit = countCodePoints ? "characters" : "bytes";
    std::vector<std::string> problems;
    std::size_t counted = 0;
    std::size_t longest = 0;
    for (std::size_t q = 0; q < round.size(); ++q) {
        if (!hasFourAnswersAndOneRight(round[q])) continue;
        // The shares are taken over the questions that were measured, not over the size of the
        // round, so a skipped question does not pull the percentage down.
        ++counted;
        const json& answers = round[q]["answers"];
        const std::size_t right = correctIndex(round[q]);
        const std::size_t rightLength = measure(answers[right]);
        // The right answer is left out of this maximum. Otherwise it would be compared with itself
        // and could never come out strictly longer.
        std::size_t longestWrong = 0;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (i != right) longestWrong = std::max(longestWrong, measure(answers[i]));
        }
        if (rightLength > longestWrong) ++longest;
        // Both sides are scaled by 100 to stay in whole numbers, and reaching the limit is already
        // a problem: 5 against 4 gives 500 >= 500 and is reported, while 6 against 5 gives 600
        // against 625 and passes.
        if (rightLength * 100 >= static_cast<std::size_t>(limits.maxRatioPercent) * longestWrong) {
            // The number is the place of the question in the round counted from 1, with skipped
            // questions included, so it leads straight to the entry in the bank file.
            problems.push_back("question " + std::to_string(q + 1) + ": the right answer has " +
                               std::to_string(rightLength) + " " + unit + ", the longest wrong one " +
                               std::to_string(longestWrong) + "; it must stay under " +
                               std::to_string(limits.maxRatioPercent) + " % of that");
        }
    }
    // Checked once after the loop because it is a property of the whole round. A round can
    // therefore report several ratios and one share.
    if (!percentWithin(longest, counted, limits.minLongestPercent, limits.maxLongestPercent)) {
        problems.push_back("the right answer is strictly the longest in " + percentText(longest, counted) +
                           "; allowed " + std::to_string(limits.minLongestPercent) + "-" +
                           std::to_string(limits.maxLongestPercent) + " %");
    }
    return problems;
}

// Problems with the authored slots of one round's right answers.
std::vector<std::string> slotProblems(const json& round, const CueLimits& limits) {
    std::vector<std::size_t> perSlot(4, 0);
    std::size_t counted = 0;
    for (const json& question : round) {
        if (!hasFourAnswersAndOneRight(question)) continue;
        ++counted;
        // The check above guarantees four answers with one right among them, so the index is 0 to
        // 3 and stays inside perSlot.
        ++perSlot[correctIndex(question)];
    }
    std::vector<std::string> problems;
    // Slots are judged one by one, so moving a single right answer often gives two lines: one slot
    // falls too low and another rises too high.
    for (std::size_t slot = 0; slot < perSlot.size(); ++slot) {
        if (percentWithin(perSlot[slot], counted, limits.minSlotPercent, limits.maxSlotPercent)) continue;
        problems.push_back("slot " + std::to_string(slot + 1) + " holds the right answer in " +
                           percentText(perSlot[slot], counted) + "; allowed " +
                           std::to_string(limits.minSlotPercent) + "-" +
                           std::to_string(limits.maxSlotPercent) + " %");
    }
    return problems;
}

// Every question belongs to one of these topics, so that missed questions can be practised by
// topic; a topic needs enough questions across the rounds to make a practice set.
const std::set<std::string> kTopics = {"site", "devices", "air_mixing", "transport", "patient", "analysis"};
// Counted over the whole bank and not per round, so a topic may be missing from one round if the
// others make up for it.
constexpr std::size_t kMinQuestionsPerTopic = 6;

// A null result stands for "no topic", which lets the caller treat a missing field, a field set to
// null and a question that is not an object in the same way.
json topicOf(const json& question) {
    return question.is_object() && question.contains("topic") ? question["topic"] : json();
}

// Problems with the topics of one bank: a missing or unknown topic, a topic other than the one
// the reference bank gives the same question, and topics with too few questions.
std::vector<std::string> topicProblems(const json& rounds, const json& reference) {
    std::vector<std::string> problems;
    std::map<std::string, std::size_t> perTopic;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        for (std::size_t q = 0; q < rounds[r].size(); ++q) {
            const std::string where = "round " + std::to_string(r + 1) + " question " + std::to_string(q + 1);
            const json& question = rounds[r][q];
            const json topic = topicOf(question);
            // The type is tested before get<std::string>(), which would throw on a number. dump()
            // shows the value as JSON, so a wrong string appears in quotes and a number without
            // them.
            if (!topic.is_string() || kTopics.count(topic.get<std::string>()) == 0) {
                problems.push_back(where + ": topic " + (topic.is_null() ? "missing" : topic.dump()) +
                                   " is not one of the list");
                // A question with a bad topic is neither counted nor compared. One such question
                // can thus cause a second line further down, when its proper topic drops below the
                // minimum.
                continue;
            }
            ++perTopic[topic.get<std::string>()];
            // A bank may be longer than the reference. Its extra questions still have to carry a
            // topic from the list, but there is nothing to compare them with, and operator[] past
            // the end of a const array must not be used.
            const bool inReference = r < reference.size() && q < reference[r].size();
            const json theirs = inReference ? topicOf(reference[r][q]) : json();
            if (inReference && theirs != topic)
                problems.push_back(where + ": topic " + topic.dump() + ", the reference bank has " + theirs.dump());
        }
    }
    for (const auto& topic : kTopics) {
        // operator[] creates a count of 0 for a topic that was never met, so a topic that is
        // absent from the bank is reported too. The set is sorted, which fixes the order of these
        // lines.
        if (perTopic[topic] < kMinQuestionsPerTopic)
            problems.push_back("topic \"" + topic + "\" has " + std::to_string(perTopic[topic]) +
                               " questions; it needs at least " + std::to_string(kMinQuestionsPerTopic));
    }
    return problems;
}

// The same question asked twice, in one round or in two, differing only in case or blanks.
std::vector<std::string> repeatedQuestions(const json& rounds) {
    // Runs of blanks shrink to one space and leading blanks are dropped, since nothing is added
    // while the result is empty. "When is air\texpelled? " becomes "when is air expelled?".
    // Letters outside A to Z keep their case.
    const auto normalised = [](const std::string& text) {
        std::string out;
        for (const char c : lowerAscii(text)) {
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (!blank) {
                out += c;
            } else if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        }
        // One pop is enough, because the loop never leaves two spaces in a row.
        if (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    std::map<std::string, std::string> seen;  // normalised text -> where it was first asked
    std::vector<std::string> problems;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        for (std::size_t q = 0; q < rounds[r].size(); ++q) {
            const json& question = rounds[r][q];
            // A question without a text is passed over here; the invariant test reports it.
            if (!question.is_object() || !question.contains("question") || !question["question"].is_string())
                continue;
            const std::string where = "round " + std::to_string(r + 1) + " question " + std::to_string(q + 1);
            const auto [first, isNew] =
                seen.emplace(normalised(question["question"].get<std::string>()), where);
            // emplace leaves an existing entry as it is, so a third copy is also reported against
            // the first place and not against the second.
            if (!isNew) problems.push_back(where + " repeats " + first->second);
        }
    }
    return problems;
}

// Every line starts with a line break, so the result is empty exactly when there are no problems.
// The tests that compare whole reports depend on that leading break.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += "\n  " + line;
    return out;
}

TEST(TranslationTable, HoldsEveryKeyInEveryLanguage) {
    const json& table = translations();
    ASSERT_TRUE(table.is_object() && table.contains("lookup") && table["lookup"].is_object())
        << "the table needs one object member \"lookup\"";
    const json& lookup = table["lookup"];

    for (const auto& key : kTokenKeys) {
        // This has to be an ASSERT, since the next line indexes a const object and needs the key
        // to exist. The price is that the first missing key ends the test, while missing languages
        // are collected by the EXPECT below.
        ASSERT_TRUE(lookup.contains(key)) << "missing token " << key;
        const json& entry = lookup[key];
        ASSERT_TRUE(entry.is_object()) << key;
        for (const auto& language : kLanguages) {
            EXPECT_TRUE(entry.contains(language) && isNonEmptyString(entry[language]))
                << key << " lacks a " << language << " text";
        }
    }
    for (const auto& key : kTextKeys) {
        ASSERT_TRUE(lookup.contains(key)) << "missing key \"" << key << "\"";
        const json& entry = lookup[key];
        ASSERT_TRUE(entry.is_object()) << key;
        // With an English text in two places, the key and the field, the two could drift apart.
        EXPECT_FALSE(entry.contains("english"))
            << "\"" << key << "\" is its own English text; drop the english field";
        for (const auto& language : kLanguages) {
            if (language == "english") continue;
            EXPECT_TRUE(entry.contains(language) && isNonEmptyString(entry[language]))
                << "\"" << key << "\" lacks a " << language << " text";
        }
    }

    std::set<std::string> known(kTokenKeys.begin(), kTokenKeys.end());
    known.insert(kTextKeys.begin(), kTextKeys.end());
    // The set drops duplicates, so the count falls short if a key is listed twice or stands in
    // both lists. Adding or removing a key in either list means changing this number too.
    ASSERT_EQ(known.size(), 152u);
    // The loops above look for missing keys; this one goes the other way, through what the table
    // holds, and finds keys and language fields that no list names.
    for (const auto& [key, entry] : lookup.items()) {
        EXPECT_TRUE(known.count(key))
            << "unexpected key \"" << key << "\" (a misspelt key is never looked up)";
        for (const auto& [language, text] : entry.items()) {
            EXPECT_NE(std::find(kLanguages.begin(), kLanguages.end(), language), kLanguages.end())
                << "\"" << key << "\" has an unknown language field " << language;
            if (!text.is_string()) continue;
            const std::string value = text.get<std::string>();
            EXPECT_TRUE(isValidUtf8(value)) << key << " / " << language << " is not valid UTF-8";
            // An empty or blank text gives npos, which is not 0, so the condition is already false
            // and back() is never called on an empty string.
            EXPECT_TRUE(value.find_first_not_of(" \t\n") == 0 && value.back() != ' ')
                << key << " / " << language << " has surrounding blanks";
        }
    }
}

TEST(TranslationTable, KeepsPlaceholders) {
    const json& lookup = translations().value("lookup", json::object());
    for (const auto& key : kRoundPlaceholderKeys) {
        ASSERT_TRUE(lookup.contains(key)) << key;
        for (const auto& language : kLanguages) {
            const std::string text = lookup[key].value(language, std::string());
            EXPECT_EQ(placeholderProblem(text), "") << key << " / " << language << ": \"" << text << "\"";
        }
    }
    // Texts whose capital X is a count, their key the English text.
    for (const std::string key : {"The course is stored on this device: X pictures."}) {
        ASSERT_TRUE(lookup.contains(key)) << key;
        for (const auto& language : kLanguages) {
            // The entry has no english field, so the key takes its place and passes through the
            // same checks as the translations.
            const std::string text = language == "english" ? key : lookup[key].value(language, std::string());
            EXPECT_EQ(placeholderProblem(text), "") << key << " / " << language << ": \"" << text << "\"";
            // Stricter than for the round texts, which may repeat the X. Counting bytes is sound
            // here, because the byte for 'X' never occurs inside a multi-byte UTF-8 character.
            EXPECT_EQ(std::count(text.begin(), text.end(), 'X'), 1) << key << " / " << language;
        }
    }
    ASSERT_TRUE(lookup.contains(kAngleKey));
    for (const auto& language : kLanguages) {
        if (language == "english") continue;  // the key itself is the English text
        const std::string text = lookup[kAngleKey].value(language, std::string());
        EXPECT_NE(text.find("FINAL_AVG"), std::string::npos) << language << ": \"" << text << "\"";
    }
}

// The samples cover both outcomes: a placeholder beside blanks or Chinese characters passes, while
// an X before or after a Latin letter and a lower-case x fail.
TEST(TranslationTable, PlaceholderCheckCatchesBrokenTexts) {
    EXPECT_EQ(placeholderProblem("Round X"), "");
    EXPECT_EQ(placeholderProblem("第X轮"), "");
    EXPECT_EQ(placeholderProblem("Runde X: Xylit"), "a capital X inside a word");
    EXPECT_EQ(placeholderProblem("ÉX 2"), "a capital X inside a word");
    EXPECT_EQ(placeholderProblem("Round x"), "no X placeholder");
}

TEST(QuestionBank, EveryBankKeepsTheInvariants) {
    for (const auto& language : kLanguages) {
        SCOPED_TRACE(language);
        const json& rounds = bank(language);
        ASSERT_TRUE(rounds.is_array()) << "a bank is an array of rounds";
        // Must come before the loop, which uses the round number as an index into the three
        // entries of kMinQuestionsPerRound.
        ASSERT_EQ(rounds.size(), 3u) << "a bank holds exactly three rounds";
        for (std::size_t r = 0; r < rounds.size(); ++r) {
            const json& round = rounds[r];
            ASSERT_TRUE(round.is_array()) << "round " << r + 1;
            EXPECT_GE(round.size(), kMinQuestionsPerRound[r]) << "round " << r + 1 << " is too small";
            for (std::size_t q = 0; q < round.size(); ++q) {
                const json& question = round[q];
                const std::string where =
                    "round " + std::to_string(r + 1) + " question " + std::to_string(q + 1);
                ASSERT_TRUE(question.is_object()) << where;
                EXPECT_TRUE(question.contains("question") && isNonEmptyString(question["question"])) << where;
                EXPECT_TRUE(question.contains("correctFeedback") &&
                            isNonEmptyString(question["correctFeedback"]))
                    << where;
                EXPECT_TRUE(question.contains("incorrectFeedback") &&
                            isNonEmptyString(question["incorrectFeedback"]))
                    << where;
                ASSERT_TRUE(question.contains("answers") && question["answers"].is_array()) << where;
                const json& answers = question["answers"];
                ASSERT_EQ(answers.size(), 4u) << where << " needs exactly four answers";
                int right = 0;
                // The set drops equal labels, so fewer than four entries at the end means that two
                // answers read the same. The comparison is exact, with case and blanks included.
                std::set<std::string> labels;
                for (const json& answer : answers) {
                    ASSERT_TRUE(answer.is_object()) << where;
                    ASSERT_TRUE(answer.contains("label") && answer["label"].is_string()) << where;
                    ASSERT_TRUE(answer.contains("isCorrect") && answer["isCorrect"].is_boolean()) << where;
                    EXPECT_FALSE(answer["label"].get<std::string>().empty()) << where << " has an empty slot";
                    labels.insert(answer["label"].get<std::string>());
                    if (answer["isCorrect"].get<bool>()) ++right;
                }
                EXPECT_EQ(right, 1) << where << " needs exactly one right answer";
                EXPECT_EQ(labels.size(), 4u) << where << " repeats an answer";
            }
        }
    }
}

TEST(QuestionBank, AllLanguagesAskTheSameQuestions) {
    const json& reference = bank("english");
    // Every other language is compared with this bank, so without three English rounds there is
    // nothing to test against.
    ASSERT_TRUE(reference.is_array() && reference.size() == 3);
    for (const auto& language : kLanguages) {
        if (language == "english") continue;
        SCOPED_TRACE(language);
        const json& rounds = bank(language);
        ASSERT_TRUE(rounds.is_array() && rounds.size() == 3);
        for (std::size_t r = 0; r < 3; ++r) {
            // Has to stop the test, because the loop below uses the same question number in both
            // banks and would otherwise run past the end of the shorter one.
            ASSERT_EQ(rounds[r].size(), reference[r].size())
                << "round " << r + 1 << " differs in length from english";
            for (std::size_t q = 0; q < rounds[r].size(); ++q) {
                const json& mine = rounds[r][q];
                const json& theirs = reference[r][q];
                const std::string where =
                    "round " + std::to_string(r + 1) + " question " + std::to_string(q + 1);
                // The right answer sits in the same slot in every language, so the answers kept their order.
                EXPECT_EQ(correctIndex(mine), correctIndex(theirs)) << where << ": answers out of order";
                // Answer labels may legitimately match ("EDTA", "pO2"), but sentences must be translated.
                for (const char* field : {"question", "correctFeedback", "incorrectFeedback"}) {
                    // A field that is missing from both banks gives two empty strings, which are
                    // equal, so that is reported here as well.
                    EXPECT_NE(mine.value(field, std::string()), theirs.value(field, std::string()))
                        << where << ": " << field << " is still English";
                }
            }
        }
    }
}

TEST(QuestionBank, NoAnswerPointsAtAnotherAnswer) {
    // Answers are shuffled, so wording that refers to other answers or their places is wrong.
    const std::vector<std::regex> englishPatterns = {
        std::regex(R"(\b(all|none|any) of (the )?(above|below|these|those)\b)", std::regex::icase),
        std::regex(R"(\b(both|neither)\b)", std::regex::icase),
        std::regex(R"(\b(answers?|options?) [A-D]\b)", std::regex::icase),
        std::regex(R"(\b[A-D] (and|or|&) [A-D]\b)"),
        std::regex(R"(\b(first|second|third|fourth|last|previous|next) (answer|option)\b)",
                   std::regex::icase)};
    // These are plain substrings, searched for in a label that has gone through lowerAscii, so
    // their letters A to Z must be written in lower case: "Antwort A" is found as "antwort a". A
    // pattern with a capital A to Z in it would never match.
    const std::vector<std::pair<std::string, std::vector<std::string>>> translatedPatterns = {
        {"german", {"alle genannten", "keine der genannten", "alle oben", "keine der oben", "antwort a"}},
        {"french", {"toutes les réponses", "aucune des réponses", "aucune de ces", "ci-dessus"}},
        {"dutch", {"alle bovenstaande", "geen van de bovenstaande", "geen van deze"}},
        {"italian", {"tutte le precedenti", "nessuna delle precedenti", "tutte le risposte"}},
        {"portuguese", {"todas as anteriores", "nenhuma das anteriores", "todas as respostas"}},
        {"spanish", {"todas las anteriores", "ninguna de las anteriores", "todas las respuestas"}},
        {"japanese", {"上記のすべて", "以上のすべて", "上記のいずれも", "すべて正しい"}},
        {"chinese", {"以上都", "以上均", "以上皆", "以上全部", "都不对"}}};

    const json& english = bank("english");
    ASSERT_TRUE(english.is_array());
    for (const json& round : english) {
        for (const json& question : round) {
            // A question without answers gives an empty array and so adds nothing. The temporary
            // array lives as long as the loop runs over it.
            for (const json& answer : question.value("answers", json::array())) {
                const std::string label = answer.value("label", std::string());
                for (const auto& pattern : englishPatterns) {
                    EXPECT_FALSE(std::regex_search(label, pattern))
                        << "english: \"" << label << "\" refers to other answers";
                }
            }
        }
    }
    for (const auto& [language, patterns] : translatedPatterns) {
        const json& rounds = bank(language);
        if (!rounds.is_array()) continue;  // reported by the invariant test
        for (const json& round : rounds) {
            for (const json& question : round) {
                for (const json& answer : question.value("answers", json::array())) {
                    const std::string label = lowerAscii(answer.value("label", std::string()));
                    for (const auto& pattern : patterns) {
                        EXPECT_EQ(label.find(pattern), std::string::npos)
                            << language << ": \"" << label << "\" refers to other answers";
                    }
                }
            }
        }
    }
}

TEST(QuestionBank, LengthOfAnAnswerGivesNothingAway) {
    for (const auto& language : kLanguages) {
        const json& rounds = bank(language);
        if (!rounds.is_array()) continue;  // reported by the invariant test
        // Decided per language, so that the right and the wrong answers of a round are measured in
        // the same unit. Two Chinese characters count as 2 here, not as 6 bytes.
        const bool countCodePoints = kCodePointLanguages.count(language) > 0;
        for (std::size_t r = 0; r < rounds.size(); ++r) {
            if (!rounds[r].is_array()) continue;
            const auto problems = lengthCueProblems(rounds[r], countCodePoints, kCueLimits);
            EXPECT_TRUE(problems.empty()) << language << " round " << r + 1 << ":" << joined(problems);
        }
    }
}

TEST(QuestionBank, RightAnswersSpreadOverTheSlots) {
    // The question scene shuffles the answers, except in a question with an empty slot, which
    // keeps the authored order: the authored slots must give nothing away either. Every language
    // shares them, so this also catches a translation that put its answers in another order.
    for (const auto& language : kLanguages) {
        const json& rounds = bank(language);
        if (!rounds.is_array()) continue;
        for (std::size_t r = 0; r < rounds.size(); ++r) {
            if (!rounds[r].is_array()) continue;
            const auto problems = slotProblems(rounds[r], kCueLimits);
            EXPECT_TRUE(problems.empty()) << language << " round " << r + 1 << ":" << joined(problems);
        }
    }
}

TEST(QuestionBank, NoQuestionIsAskedTwice) {
    for (const auto& language : kLanguages) {
        const json& rounds = bank(language);
        if (!rounds.is_array()) continue;
        // Takes the whole bank at once, which is what lets a repeat in a later round be found.
        // Each language is searched on its own, since two different English questions can turn
        // into the same text in translation.
        const auto problems = repeatedQuestions(rounds);
        EXPECT_TRUE(problems.empty()) << language << ":" << joined(problems);
    }
}

TEST(QuestionBank, EveryQuestionHasTheSameTopicInEveryLanguage) {
    const json& english = bank("english");
    for (const auto& language : kLanguages) {
        const json& rounds = bank(language);
        if (!rounds.is_array()) continue;
        // English goes through this too. Compared with itself it can't differ, so for that bank
        // the topic list and the minimum per topic are what is tested.
        const auto problems = topicProblems(rounds, english);
        EXPECT_TRUE(problems.empty()) << language << ":" << joined(problems);
    }
}

TEST(QuestionBank, TopicCheckCatchesBrokenBanks) {
    // Six questions on each topic, one round per topic.
    json good = json::array();
    for (const auto& topic : kTopics) {
        json round = json::array();
        // Six is exactly kMinQuestionsPerTopic, so taking one question away from a topic leaves 5
        // and sets off the minimum. That is why most of the broken cases expect two lines. If the
        // minimum changes, this count and the expected texts change with it.
        for (int i = 0; i < 6; ++i) round.push_back({{"question", topic + std::to_string(i)}, {"topic", topic}});
        good.push_back(round);
    }
    // Works on a copy, so the cases don't affect one another and good stays usable as the
    // reference. A null topic means that the field is removed, not that it is set to null.
    const auto changed = [&](std::size_t r, std::size_t q, const json& topic) {
        json bank = good;
        if (topic.is_null()) {
            bank[r][q].erase("topic");
        } else {
            bank[r][q]["topic"] = topic;
        }
        return bank;
    };
    // good's round 1 is "air_mixing" and round 6 "transport": the set orders them.
    struct Case {
        const char* what;
        json rounds;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a clean bank", good, ""},
        {"a question without a topic", changed(0, 2, json()),
         "\n  round 1 question 3: topic missing is not one of the list"
         "\n  topic \"air_mixing\" has 5 questions; it needs at least 6"},
        {"an unknown topic", changed(5, 0, "timing"),
         "\n  round 6 question 1: topic \"timing\" is not one of the list"
         "\n  topic \"transport\" has 5 questions; it needs at least 6"},
        {"a topic that is not text", changed(1, 1, 3), "round 2 question 2: topic 3 is not one of the list"},
        {"a topic that differs from the reference", changed(0, 0, "transport"),
         "\n  round 1 question 1: topic \"transport\", the reference bank has \"air_mixing\""
         "\n  topic \"air_mixing\" has 5 questions; it needs at least 6"},
    };
    for (const auto& c : cases) {
        const std::string report = joined(topicProblems(c.rounds, good));
        // An expected text that is empty or starts with a line break is the whole report and must
        // match exactly. Any other text is a part to be found, as in the case of the topic 3,
        // where the report also says that "analysis" is down to 5 questions.
        if (c.expected.empty() || c.expected.front() == '\n') {
            EXPECT_EQ(report, c.expected) << c.what;
        } else {
            EXPECT_NE(report.find(c.expected), std::string::npos) << c.what << ":" << report;
        }
    }
}

// A question whose four labels have the given lengths in bytes, the right one in slot `right`.
json questionWithLengths(const std::string& text, const std::vector<std::size_t>& lengths,
                         std::size_t right) {
    json answers = json::array();
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // Each slot repeats its own letter, so labels of equal length still differ, and each
        // letter takes one byte, so bytes and characters give the same length.
        answers.push_back(
            {{"label", std::string(lengths[i], static_cast<char>('a' + i))}, {"isCorrect", i == right}});
    }
    return {{"question", text}, {"answers", answers}};
}

TEST(QuestionBank, CueChecksCatchBrokenRounds) {
    // One right answer strictly longest (25 %), at 1.2 times; one right answer in each slot.
    const json balanced = json::array({questionWithLengths("Which site comes first?", {6, 5, 5, 5}, 0),
                                       questionWithLengths("Which anticoagulant?", {4, 5, 6, 6}, 1),
                                       questionWithLengths("When is air expelled?", {5, 5, 5, 7}, 2),
                                       questionWithLengths("How is the syringe mixed?", {3, 4, 4, 4}, 3)});
    // "Heparin" in Chinese: two characters, but six bytes against the four of "EDTA".
    const json chinese = {{"question", "哪种抗凝剂？"},
                          {"answers",
                           {{{"label", "EDTA"}, {"isCorrect", false}},
                            {{"label", "pH"}, {"isCorrect", false}},
                            {{"label", "pO2"}, {"isCorrect", false}},
                            {{"label", "肝素"}, {"isCorrect", true}}}}};
    // Swaps one question in a copy of the balanced round. As the other three stay the same, the
    // change in the report comes from the new question alone.
    const auto withQuestion = [&](std::size_t index, const json& question) {
        json round = balanced;
        round[index] = question;
        return round;
    };

    struct Case {
        const char* what;
        json round;
        bool countCodePoints;
        std::string expected;  // part of the report; empty for a clean round
    };
    // The balanced round has one strictly longest right answer, in question 1. Giving question 2
    // the lengths 4, 5, 4, 4 makes it two of four, and giving question 1 a tie at 5 makes it none.
    // The Chinese label has 2 characters against 4 for "EDTA" and passes, but its 6 bytes against
    // 4 give 600 >= 500 and are reported.
    const std::vector<Case> cases = {
        {"a balanced round", balanced, false, ""},
        {"right answer 1.25 times the longest wrong one",
         withQuestion(0, questionWithLengths("Which site?", {5, 4, 4, 4}, 0)), false,
         "question 1: the right answer has 5 bytes, the longest wrong one 4"},
        {"right answer strictly longest too often",
         withQuestion(1, questionWithLengths("Which heparin?", {4, 5, 4, 4}, 1)), false,
         "strictly the longest in 2 of 4 questions (50 %)"},
        {"right answer never strictly longest",
         withQuestion(0, questionWithLengths("Which site?", {5, 5, 4, 4}, 0)), false,
         "strictly the longest in 0 of 4 questions (0 %)"},
        {"Chinese counted in characters", withQuestion(3, chinese), true, ""},
        {"Chinese counted in bytes", withQuestion(3, chinese), false,
         "question 4: the right answer has 6 bytes, the longest wrong one 4"},
    };
    for (const auto& c : cases) {
        const std::string report = joined(lengthCueProblems(c.round, c.countCodePoints, kCueLimits));
        if (c.expected.empty()) {
            EXPECT_EQ(report, "") << c.what;
        } else {
            // Only a part is looked for, since one change can break two rules: 5 against 4 in
            // question 2 reaches the ratio limit and also raises the share to 50 %.
            EXPECT_NE(report.find(c.expected), std::string::npos) << c.what << ":" << report;
        }
    }

    EXPECT_EQ(joined(slotProblems(balanced, kCueLimits)), "");
    json crowded = balanced;
    // Moves the right answer of question 1 from slot 1 to slot 2. Slots 3 and 4 keep one each, 25
    // %, and so don't appear in the report.
    crowded[0] = questionWithLengths("Which site?", {5, 6, 5, 5}, 1);
    EXPECT_EQ(joined(slotProblems(crowded, kCueLimits)),
              "\n  slot 1 holds the right answer in 0 of 4 questions (0 %); allowed 20-30 %"
              "\n  slot 2 holds the right answer in 2 of 4 questions (50 %); allowed 20-30 %");

    // The second round holds nothing but question texts, which is all that repeatedQuestions
    // reads. One text differs from round 1 in case and leading blanks, the other by a tab and a
    // trailing blank.
    json repeated = json::array({balanced, json::array({{{"question", "  Which SITE comes first?"}},
                                                        {{"question", "When is air\texpelled? "}}})});
    // The function expects an array of rounds, so the single round is wrapped in an array of its
    // own.
    EXPECT_EQ(repeatedQuestions(json::array({balanced})), std::vector<std::string>{});
    EXPECT_EQ(repeatedQuestions(repeated),
              (std::vector<std::string>{"round 2 question 1 repeats round 1 question 1",
                                        "round 2 question 2 repeats round 1 question 3"}));
}

TEST(QuestionBank, ReportsLongLabels) {
    // Labels over 75 bytes are shown in the small answer font: allowed, but worth seeing.
    std::size_t count = 0;
    for (const auto& language : kLanguages) {
        const json& rounds = bank(language);
        if (!rounds.is_array()) continue;
        for (std::size_t r = 0; r < rounds.size(); ++r) {
            for (std::size_t q = 0; q < rounds[r].size(); ++q) {
                for (const json& answer : rounds[r][q].value("answers", json::array())) {
                    const std::string label = answer.value("label", std::string());
                    // Measured in bytes for every language, unlike the length test above. A
                    // Japanese label of 26 three-byte characters has 78 bytes and is listed.
                    if (label.size() <= kLongLabelBytes) continue;
                    ++count;
                    std::cout << "[long label] " << language << " round " << r + 1 << " question " << q + 1
                              << " (" << label.size() << " bytes): " << label << "\n";
                }
            }
        }
    }
    // Has no check that could fail on a long label. The count goes into the test report as a
    // property, where it can be followed from run to run.
    RecordProperty("long_labels", static_cast<int>(count));
    std::cout << "[long label] " << count << " label(s) over " << kLongLabelBytes << " bytes\n";
}

}  // namespace
