// The quick JSON reader gives exactly what nlohmann::json's parser gives, down
// to the number types, or declines; it never accepts what nlohmann::json
// refuses. It reads the app's shipped files itself.
#include "platform/system/plain_json.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system/files.hpp"

namespace oxyra {
namespace {

using nlohmann::json;

/// Equal values of equal types all the way down (json's own == takes 1u for 1).
bool identical(const json& a, const json& b) {
    // The type check comes before everything else because it also separates signed from unsigned
    // numbers: the parser stores 0 as unsigned but -0 as signed, so a reader that mixed them up
    // fails here.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // With sizes equal, j cannot run past its end while i is walked. Objects keep their
        // members sorted by key, so walking both in step pairs the same keys whatever their order
        // in the text.
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !identical(*i, *j)) return false;
        return true;
    }
    if (a.is_array()) {
        // Indexing a const array past its end is undefined, so the lengths must match before the
        // loop reads b[k].
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!identical(a[k], b[k])) return false;
        return true;
    }
    return a == b;
}

TEST(PlainJson, ReadsWhatTheAppWritesAsNlohmannDoes) {
    // In the text with repeated keys, the later value replaces the earlier one whole: "a" ends as
    // 2, with nothing kept of {"x": 1}.
    for (const std::string text : {
             R"({"lookup": {"PLAY": {"english": "Play", "german": "Spielen", "japanese": "プレイ"}}})",
             R"([{"score": 100, "time": "01:00"}, {"score": -7, "n": 0}, []])",
             " \t\r\n{ \"a\" : [ true , false , null ] , \"b\" : { } } \n",
             R"({"k": 1, "k": "last one wins", "a": {"x": 1}, "a": 2})",
             R"("esc \" \\ \/ \b \f \n \r \t end")",
             "\"\xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80 \x7f\"",  // 2, 3 and 4 bytes, and DEL
             "-0", "0", "123456789012345678", "-123456789012345678", "[[[[[]]]]]", "\"\"",
         }) {
        const auto plain = files::parsePlainJson(text);
        // ASSERT leaves the test here, so an empty result is never dereferenced below.
        ASSERT_TRUE(plain) << text;
        EXPECT_TRUE(identical(*plain, json::parse(text))) << text;
    }
}

TEST(PlainJson, DeclinesValidJsonItLeavesToNlohmann) {
    // The long integer has 19 digits and is declined, while the 18-digit ones in the test above
    // must be read.
    for (const std::string text : {
             R"({"stars": 2.5})", "1e3", "1E3", "1234567890123456789", R"("\u00fc")", "\xef\xbb\xbf{}",
         }) {
        EXPECT_FALSE(files::parsePlainJson(text)) << text;
        EXPECT_TRUE(files::parseJson(text)) << text;  // and the app still reads it
    }
}

TEST(PlainJson, NeverAcceptsWhatNlohmannRefuses) {
    // The brackets balance, so depth is the only ground for refusing this text.
    const std::string deep =
        std::string(files::kJsonDepthLimit + 1, '[') + std::string(files::kJsonDepthLimit + 1, ']');
    for (const std::string& text : {
             std::string("\"\xc0\x80\""),          // overlong
             std::string("\"\xed\xa0\x80\""),      // a UTF-16 surrogate
             std::string("\"\xf4\x90\x80\x80\""),  // past U+10FFFF
             std::string("\"\xe2\x82\""),          // cut short
             std::string("\"\xff\""), std::string("\"tab\there\""), std::string("\"open"),
             std::string("{\"a\" 1}"), std::string("{\"a\": 1,}"), std::string("[1 2]"), std::string("{} {}"),
             std::string("01"), std::string("-"), std::string("tru"), std::string("nul"), std::string("{a: 1}"),
             std::string("\"bad \\x escape\""), std::string(""), deep,
         }) {
        EXPECT_FALSE(files::parsePlainJson(text)) << text;
        EXPECT_FALSE(files::parseJson(text)) << text;
    }
    // The deepest nesting allowed is read.
    const std::string limit = std::string(files::kJsonDepthLimit, '[') + std::string(files::kJsonDepthLimit, ']');
    // Together with the refused text one level deeper, this pins the limit from both sides.
    EXPECT_TRUE(files::parsePlainJson(limit));
}

TEST(PlainJson, ShippedFilesReadTheSameAndTheTranslationTableQuickly) {
    // The counter does not hide the namespace: a name before :: is looked up only among namespaces
    // and types.
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(OXYRA_RESOURCE_DIR)) {
        if (e.path().extension() != ".json") continue;
        ++files;
        const auto text = files::readWhole(e.path());
        ASSERT_TRUE(text) << e.path();
        const json full = json::parse(*text);
        // Declining is allowed for other files, but the translation table must take the quick
        // path.
        if (const auto plain = files::parsePlainJson(*text))
            EXPECT_TRUE(identical(*plain, full)) << e.path();
        else
            EXPECT_NE(e.path().filename(), "translations.json") << "the table fell back to nlohmann::json";
    }
    // A wrong or empty folder would otherwise pass without comparing anything.
    EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace oxyra
