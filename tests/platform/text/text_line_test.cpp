// Names in scripts that reorder, join or stack their letters, shaped as the
// renderer draws them: the glyphs' order, forms, faces and positions.
#include "platform/text/text_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/text_renderer.hpp"

namespace oxyra {
namespace {

using Glyphs = std::vector<TextRenderer::Glyph>;

class TextLineTest : public ::testing::Test {
protected:
    Glyphs shaped(const std::string& text, FontRole role = FontRole::Body) {
        const auto layout = renderer.layout({text, role, 32, 0, TextAlign::Left, 1});
        if (!layout) return {};
        return renderer.glyphs(*layout, 0);
    }
    int width(const std::string& text) {
        const auto layout = renderer.layout({text, FontRole::Body, 32, 0, TextAlign::Left, 1});
        return layout ? layout->lineWidthsPx.at(0) : -1;
    }
    TextRenderer renderer{FontCatalog::Options{}};
};

std::vector<std::size_t> clusters(const Glyphs& g) {
    std::vector<std::size_t> out;
    for (const auto& glyph : g) out.push_back(glyph.cluster);
    return out;
}

bool increasing(const std::vector<std::size_t>& c) {
    for (std::size_t i = 1; i < c.size(); ++i)
        if (c[i] < c[i - 1]) return false;
    return true;
}

bool decreasing(const std::vector<std::size_t>& c) {
    for (std::size_t i = 1; i < c.size(); ++i)
        if (c[i] > c[i - 1]) return false;
    return true;
}

// Left to right on the screen, the glyphs of a right-to-left name run from
// its last character to its first; a left-to-right name the other way.
TEST_F(TextLineTest, GlyphsRunInTheDirectionOfTheScript) {
    struct Case {
        const char* name;
        bool rightToLeft;
    };
    for (const Case& c : {Case{"דנה לוי", true}, Case{"محمد الأحمد", true}, Case{"Nguyễn Văn An", false},
                          Case{"สมชาย ใจดี", false}, Case{"अनन्या शर्मा", false}}) {
        SCOPED_TRACE(c.name);
        const Glyphs g = shaped(c.name);
        ASSERT_GT(g.size(), 3u);
        EXPECT_EQ(decreasing(clusters(g)), c.rightToLeft);
        EXPECT_EQ(increasing(clusters(g)), !c.rightToLeft);
    }
}

// A mixed name keeps each part in its own direction, and the paragraph's
// direction comes from its first letter: Latin first puts the Arabic part on
// the right, Arabic first puts it on the left.
TEST_F(TextLineTest, MixedNamesOrderEachPartInItsOwnDirection) {
    const std::string arabic = "محمد";
    for (const bool latinFirst : {true, false}) {
        SCOPED_TRACE(latinFirst);
        const std::string text = latinFirst ? "Omar " + arabic : arabic + " Omar";
        const std::size_t latinAt = latinFirst ? 0 : arabic.size() + 1;
        const std::size_t arabicAt = latinFirst ? 5 : 0;
        const Glyphs g = shaped(text);
        ASSERT_EQ(g.size(), 9u);  // four letters, a space, four letters
        std::vector<std::size_t> latin, rtl;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const bool isLatin = g[i].cluster >= latinAt && g[i].cluster < latinAt + 4;
            if (isLatin) latin.push_back(i);
            if (g[i].cluster >= arabicAt && g[i].cluster < arabicAt + arabic.size()) rtl.push_back(g[i].cluster);
        }
        ASSERT_EQ(latin.size(), 4u);
        EXPECT_EQ(latin, (std::vector<std::size_t>{0, 1, 2, 3}));  // on the left either way, in order
        EXPECT_EQ(g[0].cluster, latinAt);
        ASSERT_EQ(rtl.size(), 4u);
        EXPECT_TRUE(decreasing(rtl));
    }
}

// Arabic letters join: in "محمد" every letter takes another form than it has
// standing alone (initial, medial, medial, final).
TEST_F(TextLineTest, ArabicLettersTakeTheirJoinedForms) {
    const Glyphs word = shaped("محمد");
    ASSERT_EQ(word.size(), 4u);
    for (const auto& glyph : word) {
        const std::string letter = std::string("محمد").substr(glyph.cluster, 2);
        const Glyphs alone = shaped(letter);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_NE(glyph.id, alone[0].id) << "letter at " << glyph.cluster;
        EXPECT_NE(glyph.id, 0u);
    }
}

// Marks sit where the font anchors them, taking no room of their own, and a
// base letter with decomposed marks is drawn as its precomposed letter.
TEST_F(TextLineTest, MarksArePlacedOnTheirBase) {
    EXPECT_EQ(shaped("Nguye\u0302\u0303n").size(), shaped("Nguyễn").size());
    const Glyphs decomposed = shaped("Nguye\u0302\u0303n"), composed = shaped("Nguyễn");
    for (std::size_t i = 0; i < std::min(decomposed.size(), composed.size()); ++i)
        EXPECT_EQ(decomposed[i].id, composed[i].id) << i;
    // A mark the font has no precomposed letter for: q with a circumflex.
    EXPECT_LE(std::abs(width("q\u0302") - width("q")), 1);
    // Thai: the vowel sign above ด takes no room either.
    EXPECT_LE(std::abs(width("ดี") - width("ด")), 1);
}

// Devanagari forms conjuncts: न् + य is one cluster drawn with fewer glyphs
// than characters, and its glyphs come from a Devanagari face.
TEST_F(TextLineTest, DevanagariAndThaiComeFromTheirScriptsFaces) {
    struct Case {
        const char* name;
        const char* family;
    };
    for (const Case& c : {Case{"अनन्या शर्मा", "Noto Sans Devanagari"}, Case{"สมชาย ใจดี", "Noto Sans Thai"}}) {
        for (const FontRole role : {FontRole::Body, FontRole::Emphasis}) {
            SCOPED_TRACE(c.name);
            const Glyphs g = shaped(c.name, role);
            ASSERT_FALSE(g.empty());
            for (const auto& glyph : g) {
                if (glyph.cluster == std::string(c.name).find(' ')) continue;  // the space is the main face's
                EXPECT_EQ(glyph.family, c.family) << glyph.cluster;
                EXPECT_NE(glyph.id, 0u) << glyph.cluster;
            }
        }
    }
    EXPECT_LT(shaped("अनन्या").size(), std::u32string(U"अनन्या").size());
}

}  // namespace
}  // namespace oxyra
