/*
 * Checks how text is broken into lines without needing a font: breakLines takes its width function
 * from the caller, so the tests pass simple measures with exact results. A parameterised table
 * compares the complete list of lines for one text and width per row. The separate tests cover
 * byte widths, uneven widths and a long paragraph, where each line is checked for properties
 * instead of against a written-out list.
 */
#include "platform/text/line_breaker.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

// Every character (code point, or invalid byte) is one unit wide.
float perChar(std::string_view s) {
    // The position moves on by the decoded length, so decodeAt must report at least 1 even for an
    // invalid byte, or this loop would not end.
    float n = 0;
    for (std::size_t pos = 0; pos < s.size(); pos += utf8::decodeAt(s, pos).length) ++n;
    return n;
}

// Three-byte characters make the difference: "日本語" measures 9 here but 3 under perChar.
float perByte(std::string_view s) { return static_cast<float>(s.size()); }

// One table row. A width that is zero, negative or NaN expects no wrapping, so only explicit
// newlines split the text; the expected lines hold no newline bytes.
struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
};

// googletest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of dumping the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BreakLinesTable : public ::testing::TestWithParam<Case> {};

TEST_P(BreakLinesTable, BreaksAsExpected) {
    const Case& c = GetParam();
    EXPECT_EQ(breakLines(c.text, c.width, perChar), c.lines);
}

// The row name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores. Two rows worth tracing: in long_word_split the long word starts on its own
// line, is cut every 4 units, and its rest "ij" shares a line with "b". In
// maru_pushes_previous_down "お" would fit as the fifth character, but then "。" would start the
// next line, so "お" moves down with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakLinesTable,
    ::testing::Values(
        // Latin
        Case{"latin_wrap", "the quick brown fox", 10, {"the quick", "brown fox"}},
        Case{"latin_fits", "aaa bbb", 7, {"aaa bbb"}},
        Case{"spaces_dropped", "aaa   bbb ccc", 4, {"aaa", "bbb", "ccc"}},
        Case{"leading_spaces_kept", "  ab cd", 5, {"  ab", "cd"}},
        Case{"trailing_spaces_hang", "abc   ", 4, {"abc"}},
        Case{"trailing_spaces_fit", "abc   ", 10, {"abc   "}},
        Case{"long_word_split", "a abcdefghij b", 4, {"a", "abcd", "efgh", "ij b"}},
        Case{"long_word_utf8", "äöüßäöü", 3, {"äöü", "ßäö", "ü"}},
        Case{"combining_mark_stays", "e\u0301e\u0301e\u0301", 1, {"e\u0301", "e\u0301", "e\u0301"}},
        Case{"hyphen", "Blutgas-Analyse", 10, {"Blutgas-", "Analyse"}},
        Case{"hyphen_greedy", "pH-Wert-Tabelle", 9, {"pH-Wert-", "Tabelle"}},
        Case{"no_break_before_number", "1234-5678", 6, {"1234-5", "678"}},
        Case{"no_break_before_punct_after_space", "Bonjour ! Ça va ?", 10, {"Bonjour !", "Ça va ?"}},
        Case{"percent_stays", "pO2 95 %", 6, {"pO2", "95 %"}},
        Case{"ascii_bracket", "abc (def)", 5, {"abc", "(def)"}},
        // explicit breaks and no-wrap mode
        Case{"newline", "ab\ncd", 10, {"ab", "cd"}}, Case{"blank_line", "ab\n\ncd", 10, {"ab", "", "cd"}},
        Case{"final_newline", "ab\n", 10, {"ab", ""}}, Case{"crlf", "ab\r\ncd", 10, {"ab", "cd"}},
        Case{"no_wrap", "a very long line that exceeds\nnext", 0, {"a very long line that exceeds", "next"}},
        Case{"negative_width_no_wrap", "a b c d", -1, {"a b c d"}}, Case{"empty", "", 5, {""}},
        Case{"nan_width_no_wrap", "a b\nc d", std::numeric_limits<float>::quiet_NaN(), {"a b", "c d"}},
        Case{"empty_no_wrap", "", 0, {""}},
        // CJK and kinsoku
        Case{"cjk_any_char", "あいうえおかきく", 3, {"あいう", "えおか", "きく"}},
        Case{"maru_pushes_previous_down", "あいうえお。かきくけこ", 5, {"あいうえ", "お。かきく", "けこ"}},
        Case{"ten_and_maru", "今日は、晴れです。", 3, {"今日", "は、晴", "れで", "す。"}},
        Case{"small_kana_stays", "あいうきゃく", 4, {"あいう", "きゃく"}},
        Case{"choon_stays", "コーヒーです", 3, {"コー", "ヒーで", "す"}},
        Case{"opening_bracket_not_at_end", "あい「うえ」お", 3, {"あい", "「う", "え」お"}},
        Case{"chinese_comma", "我们去公园，好吗？", 5, {"我们去公", "园，好吗？"}},
        Case{"fullwidth_paren", "血液（動脈）採取", 3, {"血液", "（動", "脈）採", "取"}},
        Case{"mixed_fills_line",
             "Press STARTボタンを押してください",
             14,
             {"Press STARTボタン", "を押してください"}},
        Case{"mixed_latin_word_kept",
             "Press STARTボタンを押してください",
             10,
             {"Press", "STARTボタンを押", "してください"}},
        Case{"ascii_period_after_cjk", "ボタン.です", 3, {"ボタ", "ン.で", "す"}},
        // invalid UTF-8: single characters, passed through
        Case{"invalid_bytes", "ab\xff\xfe cd\xe3\x81", 3, {"ab\xff", "\xfe", "cd\xe3", "\x81"}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(BreakLines, NeverSplitsASequenceEvenWhenNoCharacterFits) {
    // Each character is 3 bytes wide under this measure; the line holds 2.
    EXPECT_EQ(breakLines("日本語", 2, perByte), (std::vector<std::string>{"日", "本", "語"}));
    // Two characters take 6 of the 7 bytes and a third would need 9.
    EXPECT_EQ(breakLines("日本語", 7, perByte), (std::vector<std::string>{"日本", "語"}));
}

TEST(BreakLines, LongCjkParagraphIsFilledGreedilyWithKinsoku) {
    std::string text;
    // The sentence has 24 characters, not a multiple of 7, so the second copy does not start at
    // the beginning of a line and its punctuation meets other line positions.
    for (int i = 0; i < 12; ++i) text += "今日は、いい天気ですね。「散歩」に行きましょう！";
    const float width = 7;
    const auto lines = breakLines(text, width, perChar);

    // The text has no spaces or newlines, so breaking may drop nothing and the lines must join to
    // exactly the input.
    std::string joined;
    for (const auto& l : lines) joined += l;
    EXPECT_EQ(joined, text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_LE(perChar(l), width) << l;
        // Searching backwards from position 0 can only match at the start, so this is a "starts
        // with" test.
        for (const char* closing : {"、", "。", "」", "！"}) EXPECT_NE(l.rfind(closing, 0), 0u) << l;
        // The bracket is 3 bytes long in UTF-8; the size check keeps the subtraction from wrapping
        // on a shorter line.
        EXPECT_FALSE(l.size() >= 3 && l.compare(l.size() - 3, 3, "「") == 0) << l;
        // Kinsoku pushes at most one character to the next line here, so a
        // line that is not the last one is never shorter than width - 1.
        if (i + 1 < lines.size()) {
            EXPECT_GE(perChar(l), width - 1) << l;
        }
    }
}

TEST(BreakLines, UnevenWidthsFitGreedily) {
    // Narrow "i", wide "W": the line holds as many as fit, not a fixed count.
    auto measure = [](std::string_view s) {
        float w = 0;
        for (char c : s) w += c == 'i' ? 0.25f : c == 'W' ? 2.0f : 1.0f;
        return w;
    };
    // "iiii iiii" measures 4 * 0.25 + 1 + 4 * 0.25 = 3 and just fits, while "W W" measures 5 and
    // must be split.
    EXPECT_EQ(breakLines("iiii iiii W W", 3, measure), (std::vector<std::string>{"iiii iiii", "W", "W"}));
}

}  // namespace
}  // namespace oxyra
