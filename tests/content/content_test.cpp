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

const std::vector<std::string> kLanguages = {"english",    "german",  "french",   "dutch",  "italian",
                                             "portuguese", "spanish", "japanese", "chinese"};

// Upper-case tokens: every entry carries all nine languages, english included.
const std::vector<std::string> kTokenKeys = {
    "BUBBLE_BEST",      "BUBBLE_POOR",     "DRAG_BEST",         "DRAG_GOOD",         "DRAG_POOR",
    "FINGERTIP_SWIPE",  "FLICK_SYRINGE",   "INVERT_180_REPEAT", "MAZE_LOST",         "MAZE_PROMPT",
    "MAZE_PROMPT_IPAD", "MAZE_WON",        "MINIGAME_X",        "PULL_BACK_PLUNGER", "PUNCTURE_ARTERY_45_DEG",
    "ROUND_X",          "ROUND_X_RESULTS", "RUB_BEST",          "RUB_GOOD_FAST",     "RUB_GOOD_SLOW",
    "RUB_POOR_FAST",    "RUB_POOR_SLOW",   "RUINED_TOO_FAST",   "RUINED_TOO_SLOW",   "SAMPLE_BEST",
    "SAMPLE_GOOD",      "SAMPLE_POOR",     "SET_PLUNGER",       "TAP_BUBBLES",       "TAP_TO_TAKE_SAMPLE",
    "TILT_BEST",        "TILT_FAST",       "TILT_SLOW",         "TILT_TO_PUNCTURE"};

// Keys that are the English text itself: the eight other languages and no english field.
const std::vector<std::string> kTextKeys = {
    // interface texts
    "Oxyra", "Main Menu", "Play", "Practice", "Scoreboard", "Course Material", "Watch Video", "Videos",
    "Language", "Back", "Quit", "Okay", "Start", "Error", "Network Error",
    "There was an issue downloading one or more images", "Question", "Time", "Mins", "degrees", "Excellent",
    "Good", "Poor", "Locked", "Next Round", "Play Again", "Practice Menu", "Practice Results",
    "Overall Scores", "Overall Results", "Certificate", "My Certificate", "Email Certificate",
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

// Each capital X of these texts is replaced by the round number.
const std::vector<std::string> kRoundPlaceholderKeys = {"ROUND_X", "MINIGAME_X", "ROUND_X_RESULTS"};
const std::string kAngleKey = "Sample taken at FINAL_AVG degrees";

// The question scene asks 5, 7 and 10 questions; the banks hold more so that plays differ.
const std::vector<std::size_t> kMinQuestionsPerRound = {10, 14, 20};
constexpr std::size_t kLongLabelBytes = 75;

const std::string kResourceDir = OXYRA_RESOURCE_DIR;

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
        ADD_FAILURE() << path << " is not valid JSON: " << e.what();
        return json();
    }
}

const json& translations() {
    static const json table = loadJson("etc/config/translations.json");
    return table;
}

const json& bank(const std::string& language) {
    // A map: references to its values stay valid as more banks are loaded.
    static std::map<std::string, json> cache;
    auto it = cache.find(language);
    if (it == cache.end())
        it = cache.emplace(language, loadJson("etc/config/questions/languages/" + language + ".json")).first;
    return it->second;
}

bool isNonEmptyString(const json& value) { return value.is_string() && !value.get<std::string>().empty(); }

// Decodes the UTF-8 code point that starts at byte `pos`; returns 0 for a malformed sequence.
char32_t codePointAt(const std::string& text, std::size_t pos, std::size_t* length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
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
        return 0;
    }
    if (pos + extra >= text.size() && extra > 0) {  // sequence cut off at the end
        *length = 1;
        return 0;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            *length = 1;
            return 0;
        }
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    *length = extra + 1;
    return value;
}

std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        out.push_back(codePointAt(text, pos, &length));
        pos += length;
    }
    return out;
}

bool isValidUtf8(const std::string& text) {
    const auto points = codePoints(text);
    return std::find(points.begin(), points.end(), char32_t{0}) == points.end();
}

// Latin letters, including the accented ones of the European languages.
bool isLatinLetter(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
    return c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7;
}

// Every capital X is the place of the round number, so none may sit inside a word.
std::string placeholderProblem(const std::string& text) {
    const auto points = codePoints(text);
    bool found = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] != U'X') continue;
        found = true;
        if ((i > 0 && isLatinLetter(points[i - 1])) ||
            (i + 1 < points.size() && isLatinLetter(points[i + 1]))) {
            return "a capital X inside a word";
        }
    }
    return found ? "" : "no X placeholder";
}

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

std::size_t correctIndex(const json& question) {
    const json& answers = question["answers"];
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].value("isCorrect", false)) return i;
    }
    return answers.size();
}

TEST(TranslationTable, HoldsEveryKeyInEveryLanguage) {
    const json& table = translations();
    ASSERT_TRUE(table.is_object() && table.contains("lookup") && table["lookup"].is_object())
        << "the table needs one object member \"lookup\"";
    const json& lookup = table["lookup"];

    for (const auto& key : kTokenKeys) {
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
    ASSERT_EQ(known.size(), 117u);
    for (const auto& [key, entry] : lookup.items()) {
        EXPECT_TRUE(known.count(key))
            << "unexpected key \"" << key << "\" (a misspelt key is never looked up)";
        for (const auto& [language, text] : entry.items()) {
            EXPECT_NE(std::find(kLanguages.begin(), kLanguages.end(), language), kLanguages.end())
                << "\"" << key << "\" has an unknown language field " << language;
            if (!text.is_string()) continue;
            const std::string value = text.get<std::string>();
            EXPECT_TRUE(isValidUtf8(value)) << key << " / " << language << " is not valid UTF-8";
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
    ASSERT_TRUE(lookup.contains(kAngleKey));
    for (const auto& language : kLanguages) {
        if (language == "english") continue;  // the key itself is the English text
        const std::string text = lookup[kAngleKey].value(language, std::string());
        EXPECT_NE(text.find("FINAL_AVG"), std::string::npos) << language << ": \"" << text << "\"";
    }
}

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
    ASSERT_TRUE(reference.is_array() && reference.size() == 3);
    for (const auto& language : kLanguages) {
        if (language == "english") continue;
        SCOPED_TRACE(language);
        const json& rounds = bank(language);
        ASSERT_TRUE(rounds.is_array() && rounds.size() == 3);
        for (std::size_t r = 0; r < 3; ++r) {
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
                    if (label.size() <= kLongLabelBytes) continue;
                    ++count;
                    std::cout << "[long label] " << language << " round " << r + 1 << " question " << q + 1
                              << " (" << label.size() << " bytes): " << label << "\n";
                }
            }
        }
    }
    RecordProperty("long_labels", static_cast<int>(count));
    std::cout << "[long label] " << count << " label(s) over " << kLongLabelBytes << " bytes\n";
}

}  // namespace
