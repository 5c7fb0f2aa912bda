/*
 * Checks how a text is cut into lines, using measures simple enough to follow by hand: one unit
 * per character, one per byte, or a fixed width per letter. A table gives the exact lines for
 * short texts. Longer texts are checked by their properties: lines fit, text is not lost apart
 * from blanks at breaks, and closing marks do not start a line. For Japanese, the line ends are
 * also compared with the phrase starts that ICU gives, so those results depend on its data.
 */
#include "platform/text/line_breaker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text/phrase_breaks.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

// Every character (code point, or invalid byte) is one unit wide.
float perChar(std::string_view s) {
    // Steps by the decoded length, so a broken byte counts as one character and a combining mark
    // as a unit of its own. In "combining_mark_stays" each line is therefore two units wide at
    // width 1: the mark may not be parted from its letter.
    float n = 0;
    for (std::size_t pos = 0; pos < s.size(); pos += utf8::decodeAt(s, pos).length) ++n;
    return n;
}

float perByte(std::string_view s) { return static_cast<float>(s.size()); }

// One row of the table below, with widths in characters.
struct Case {
    // Also becomes part of the test's name, so it is limited to letters, digits and underscores
    // and must be unique.
    const char* name;
    std::string text;
    // Zero, a negative number or NaN turns wrapping off; explicit line breaks still count.
    float width;
    std::vector<std::string> lines;
    CjkLanguage language = CjkLanguage::Chinese;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BreakLinesTable : public ::testing::TestWithParam<Case> {};

TEST_P(BreakLinesTable, BreaksAsExpected) {
    const Case& c = GetParam();
    // For "maru_pushes_previous_down" at width 5, "あいうえお" would fit, but "。" may not start a line.
    // So "お" moves down with it, giving "あいうえ" (4) and "お。かきく" (5).
    EXPECT_EQ(breakLines(c.text, c.width, perChar, c.language), c.lines);
}

// Two rows worth following. In "no_break_before_number" the hyphen before a digit is no break, so
// "1234-5678" is one word of 9, cut at 6 into "1234-5" and "678". In "balanced_not_one_kana_alone"
// 12 characters at width 10 would fill up as 10 and 2; they are split as 6 and 6 instead.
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
        Case{"latin_short_last_word_kept", "the quick brown fox is", 10, {"the quick", "brown fox", "is"}},
        // explicit breaks and no-wrap mode
        Case{"newline", "ab\ncd", 10, {"ab", "cd"}}, Case{"blank_line", "ab\n\ncd", 10, {"ab", "", "cd"}},
        Case{"final_newline", "ab\n", 10, {"ab", ""}}, Case{"crlf", "ab\r\ncd", 10, {"ab", "cd"}},
        Case{"no_wrap", "a very long line that exceeds\nnext", 0, {"a very long line that exceeds", "next"}},
        Case{"negative_width_no_wrap", "a b c d", -1, {"a b c d"}}, Case{"empty", "", 5, {""}},
        Case{"nan_width_no_wrap", "a b\nc d", std::numeric_limits<float>::quiet_NaN(), {"a b", "c d"}},
        Case{"empty_no_wrap", "", 0, {""}},
        // CJK and kinsoku
        Case{"cjk_any_char", "あいうえおかきく", 3, {"あいう", "えおか", "きく"}},
        Case{"maru_pushes_previous_down",
             "あいうえお。かきくけこさしす",
             5,
             {"あいうえ", "お。かきく", "けこさしす"}},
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
        // a fragment left at the end: the lines are balanced instead
        Case{"balanced_not_one_kana_alone",
             "約10秒間、勢いよく振る",
             10,
             {"約10秒間、", "勢いよく振る"},
             CjkLanguage::Japanese},
        Case{"balanced_chinese",
             "保持约45度，点击注射器穿刺动脉。",
             16,
             {"保持约45度，点击", "注射器穿刺动脉。"}},
        Case{"balanced_pushed_by_kinsoku", "あいうえお。かきくけこ", 5, {"あいうえ", "お。かき", "くけこ"}},
        // Japanese breaks between phrases
        Case{"phrase_kept_whole",
             "安全機構を使い、針捨て容器へ",
             10,
             {"安全機構を使い、針", "捨て容器へ"},
             CjkLanguage::Japanese},
        Case{"phrase_wider_than_line_split",
             "原因になります。",
             5,
             {"原因になり", "ます。"},
             CjkLanguage::Japanese},
        // invalid UTF-8: single characters, passed through
        Case{"invalid_bytes", "ab\xff\xfe cd\xe3\x81", 3, {"ab\xff", "\xfe", "cd\xe3", "\x81"}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Texts of the question banks and the games, at widths where filling each
// line to the brim left a fragment ("振 / る") or cut a word ("針捨 / て容器").
struct CjkText {
    const char* name;
    std::string text;
    CjkLanguage language;
    // The text is broken once at each of these widths.
    std::vector<float> widths;
};

void PrintTo(const CjkText& c, std::ostream* os) { *os << c.name; }

class CjkLines : public ::testing::TestWithParam<CjkText> {};

// Blanks at a line break are dropped, so texts are compared without any.
std::string withoutSpaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

// Counts characters, not bytes: `line[pos]` is the first byte of each one, and no multi-byte
// sequence starts with the byte of a blank.
std::size_t visibleChars(std::string_view line) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < line.size(); pos += utf8::decodeAt(line, pos).length)
        n += line[pos] != ' ';
    return n;
}

/// The line ends (byte offsets) that cut an ICU phrase narrow enough to fit the line.
std::vector<std::size_t> cutsInsidePhrases(const std::string& text, const std::vector<std::string>& lines,
                                           float width) {
    // ICU's phrase starts are character indexes while lines are byte strings, so `bytes`
    // translates between them: `bytes[k]` is the offset of character k.
    std::u32string cps;
    std::vector<std::size_t> bytes;  // byte offset of each character, then the end
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded d = utf8::decodeAt(text, pos);
        bytes.push_back(pos);
        cps.push_back(d.cp);
        pos += d.length;
    }
    bytes.push_back(text.size());
    const auto starts = japanesePhraseStarts(cps);
    EXPECT_TRUE(starts) << "ICU gives no Japanese phrases";
    // A function that returns a value cannot use ASSERT, so it has to leave by itself before
    // `starts` is read.
    if (!starts) return {};
    std::vector<std::size_t> bad;
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // Blanks dropped at the break lie between two lines, so the next line's start is searched
        // for from the end of this one. `at` then holds that start for the next round.
        at = text.find(lines[i + 1], at + lines[i].size());
        const auto k =
            static_cast<std::size_t>(std::lower_bound(bytes.begin(), bytes.end(), at) - bytes.begin());
        // The phrase around k runs from the last start at or below k to the first one above it,
        // and both must exist. With starts 0, 5, 9 and k = 7, `next` points to 9 and the phrase is
        // 5 to 9, four characters wide.
        const auto next = std::upper_bound(starts->begin(), starts->end(), k);
        const std::size_t phraseStart = *(next - 1);
        if (phraseStart == k) continue;  // between phrases
        const float phraseWidth = static_cast<float>(*next - phraseStart);
        // A phrase wider than the line has to be cut somewhere, so just those that would have
        // fitted count. The width in characters is the right measure because `perChar` gives each
        // one unit.
        if (phraseWidth <= width) bad.push_back(at);
    }
    return bad;
}

TEST_P(CjkLines, NoFragmentNoCutPhraseKinsokuHolds) {
    const CjkText& c = GetParam();
    for (const float width : c.widths) {
        SCOPED_TRACE("width " + std::to_string(width));
        const auto lines = breakLines(c.text, width, perChar, c.language);
        std::string joined;
        for (const std::string& l : lines) {
            joined += l;
            EXPECT_LE(perChar(l), width) << l;
            // At least three visible characters on each line, the last one included.
            EXPECT_GT(visibleChars(l), 2u) << "a fragment: " << l;
            // `rfind` with position 0 looks at the line's start alone, so 0 means that the line
            // begins with this mark.
            for (const char* closing : {"、", "。", "，", "？", "：", "ー", "っ", "ょ"})
                EXPECT_NE(l.rfind(closing, 0), 0u) << l;
            // Both opening marks take three bytes in UTF-8, hence the look at the last three.
            for (const char* opening : {"「", "（"})
                EXPECT_FALSE(l.size() >= 3 && l.compare(l.size() - 3, 3, opening) == 0) << l;
        }
        EXPECT_EQ(withoutSpaces(joined), withoutSpaces(c.text));
        // Chinese texts have no phrase starts to compare with.
        if (c.language == CjkLanguage::Japanese) {
            EXPECT_EQ(cutsInsidePhrases(c.text, lines, width), std::vector<std::size_t>{});
        }
    }
}

// Several widths fall just short of a whole text, where a full first line leaves the least behind.
// "ja_shake" has 12 characters: filled to 11 it would leave "る" alone, filled to 10 it would leave
// "振る".
INSTANTIATE_TEST_SUITE_P(
    BankTexts, CjkLines,
    ::testing::Values(
        CjkText{"ja_shake", "約10秒間、勢いよく振る", CjkLanguage::Japanese, {10, 11}},
        CjkText{"ja_sharps_bin", "安全機構を使い、針捨て容器へ", CjkLanguage::Japanese, {9, 10, 12, 13}},
        CjkText{"ja_question",
                "血液ガス分析装置が測定せず、計算で求める項目はどれですか？",
                CjkLanguage::Japanese,
                {9, 13, 14, 16, 27}},
        CjkText{"ja_feedback",
                "安全機構を作動させるか片手で針を外し、針捨て容器に捨ててシリンジに栓をします。"
                "両手でのリキャップは針刺し事故の原因になります。",
                CjkLanguage::Japanese,
                {12, 15, 17, 20, 24}},
        CjkText{"ja_answer_mixed", "約0.5～0.7 mmol/L上昇する", CjkLanguage::Japanese, {10, 11, 12}},
        CjkText{"zh_question", "血气分析仪计算而非测量的是哪些指标？", CjkLanguage::Chinese, {8, 16, 17}},
        CjkText{"zh_feedback",
                "正确。股动脉位置深、侧支循环差、难以压迫，且紧邻的股静脉有误采静脉血的风险。应首选桡动脉。",
                CjkLanguage::Chinese,
                {11, 14, 15, 22, 23}},
        CjkText{"zh_instruction", "保持约45度，点击注射器穿刺动脉。", CjkLanguage::Chinese, {8, 15, 16}}),
    [](const ::testing::TestParamInfo<CjkText>& param) { return std::string(param.param.name); });

// A line takes at least one whole character even if that is too wide; otherwise the breaker would
// have to cut the sequence or could not move on.
TEST(BreakLines, NeverSplitsASequenceEvenWhenNoCharacterFits) {
    // Each character is 3 bytes wide under this measure; the line holds 2.
    EXPECT_EQ(breakLines("日本語", 2, perByte), (std::vector<std::string>{"日", "本", "語"}));
    // Two characters take 6 of the 7 bytes; the third would make 9.
    EXPECT_EQ(breakLines("日本語", 7, perByte), (std::vector<std::string>{"日本", "語"}));
}

TEST(BreakLines, LongCjkParagraphIsFilledGreedilyWithKinsoku) {
    std::string text;
    // Twelve copies of 24 characters. As 24 is no multiple of 7, the breaks fall at changing
    // places in the sentence and meet its commas, brackets and small kana in turn.
    for (int i = 0; i < 12; ++i) text += "今日は、いい天気ですね。「散歩」に行きましょう！";
    const float width = 7;
    const auto lines = breakLines(text, width, perChar);

    std::string joined;
    for (const auto& l : lines) joined += l;
    // The text has no blanks, so the lines put together must give it back exactly.
    EXPECT_EQ(joined, text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_LE(perChar(l), width) << l;
        for (const char* closing : {"、", "。", "」", "！"}) EXPECT_NE(l.rfind(closing, 0), 0u) << l;
        EXPECT_FALSE(l.size() >= 3 && l.compare(l.size() - 3, 3, "「") == 0) << l;
        // Kinsoku pushes at most one character to the next line here, so a
        // line that is not the last one is never shorter than width - 1.
        if (i + 1 < lines.size()) {
            EXPECT_GE(perChar(l), width - 1) << l;
        }
    }
}

// A number and its unit joined by a no-break space (U+00A0, or the narrow
// U+202F of French) share a line at every width that can hold them, and the
// space stays in the text, so the line reads "30 min" as written.
TEST(BreakLines, NumberAndUnitNeverPart) {
    // `piece` is the part of `text` that must stay whole, its no-break space included.
    struct Glued {
        std::string text, piece;
        CjkLanguage language;
    };
    const Glued cases[] = {
        {"Analyse the sample within 30\u00a0min of the puncture.", "30\u00a0min", CjkLanguage::Chinese},
        {"Transport at 4\u00a0\u00b0C is wrong for plastic.", "4\u00a0\u00b0C", CjkLanguage::Chinese},
        {"pCO2 35\u201345\u00a0mmHg (4.7\u20136.0\u00a0kPa) today", "35\u201345\u00a0mmHg", CjkLanguage::Chinese},
        {"Analysez dans les 30\u202fmin\u202f! Pas plus tard.", "30\u202fmin\u202f!", CjkLanguage::Chinese},
        {"Sauerstoffs\u00e4ttigung 95\u00a0% oder mehr", "95\u00a0%", CjkLanguage::Chinese},
        {"\u691c\u4f53\u306f30\u00a0mmHg\u4ee5\u4e0a\u3067\u3059", "30\u00a0mmHg", CjkLanguage::Japanese},
        {"\u6837\u672c\u5e94\u572830\u00a0min\u5185\u5206\u6790", "30\u00a0min", CjkLanguage::Chinese},
    };
    for (const Glued& c : cases) {
        const float full = perChar(c.text);
        for (float width = perChar(c.piece); width <= full; ++width) {
            const auto lines = breakLines(c.text, width, perChar, c.language);
            // Searches for the exact bytes, so a no-break space that was turned into a plain blank
            // fails as well.
            const auto holds = [&](const std::string& l) { return l.find(c.piece) != std::string::npos; };
            std::string shown;
            for (const auto& l : lines) shown += "[" + l + "]";
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), holds)) << "width " << width << ": " << shown;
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
    // "iiii iiii" is 1 + 1 + 1 = 3 and fills the line exactly, though it has nine characters. "W
    // W" is 2 + 1 + 2 = 5, so each W gets a line of its own.
    EXPECT_EQ(breakLines("iiii iiii W W", 3, measure), (std::vector<std::string>{"iiii iiii", "W", "W"}));
}

TEST(BreakLines, EveryLineOfALongParagraphTakesAllThatFits) {
    // Uneven widths and line widths from narrow to wide: each line fits, and
    // the next line's first word would not have fitted on it. A search that
    // starts from the line before's count must still find the last fitting
    // break, on lines that take fewer words than the one before and more.
    const std::string text =
        "Apply firm pressure to the puncture site for at least five minutes, longer when the patient "
        "takes anticoagulants, then check the wrist for bleeding and swelling before you leave it.";
    auto measure = [](std::string_view s) {
        float w = 0;
        for (char c : s) w += c == 'i' || c == 'l' || c == ',' || c == '.' ? 0.4f : c == 'm' || c == 'w' ? 1.5f : 1.0f;
        return w;
    };
    // Seventeen widths from 12 to 68.5; steps of 3.5 are exact in a float, so the loop's end does
    // not shift through rounding.
    for (float width = 12; width <= 70; width += 3.5f) {
        const auto lines = breakLines(text, width, measure);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(measure(lines[i]), width) << "width " << width << ", line " << i;
            // The last line has no next word that could have been pulled up.
            if (i + 1 == lines.size()) continue;
            // When the next line is a single word, `find` gives npos and `substr` takes the whole
            // line.
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            // The blank dropped at the break is put back, since the word would have needed it on
            // this line.
            EXPECT_GT(measure(lines[i] + " " + next), width)
                << "width " << width << ": \"" << next << "\" would have fitted on \"" << lines[i] << "\"";
        }
    }
}

}  // namespace
}  // namespace oxyra
