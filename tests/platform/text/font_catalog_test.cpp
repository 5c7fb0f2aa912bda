/*
 * Checks which font file, and which face inside it, the catalog picks for a role and a script,
 * when it falls back or reports a gap, and which script a text is taken to be in. Where the face
 * index matters, the catalog's answer is compared with the names FreeType reads from the file
 * itself. Tests of bundled fonts fill a temporary folder with links to installed fonts, so that
 * they decide what is present and what is lacking. Log lines and fetch requests are collected
 * through callbacks and counted. DejaVu Sans, Noto Sans CJK and some Noto script fonts have to be
 * installed for these tests to pass.
 */
#include "platform/text/font_catalog.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace oxyra {
namespace {

namespace fs = std::filesystem;

// What the font file itself says about a face, independent of fontconfig.
struct FaceNames {
    std::string family, style;
};

// Opens the file at the face's own index, so a wrong index in a collection shows up as a wrong
// family. If the file cannot be opened, both names stay empty and the caller's comparison fails.
FaceNames namesInFile(const FontFace& face) {
    FT_Library lib = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    FaceNames names;
    FT_Face f = nullptr;
    if (lib && FT_New_Face(lib, face.file.string().c_str(), face.index, &f) == 0) {
        // FreeType may leave either name null. The strings belong to the face, so they are copied
        // before it is released, and the face goes before its library.
        if (f->family_name) names.family = f->family_name;
        if (f->style_name) names.style = f->style_name;
        FT_Done_Face(f);
    }
    if (lib) FT_Done_FreeType(lib);
    return names;
}

// One row of the table. `style` is compared only with the font file, while `family` is compared
// with the catalog's answer as well.
struct ResolveCase {
    FontRole role;
    Script script;
    const char* file;
    int index;
    const char* family;
    const char* style;
};

class ResolveTable : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTable, FindsTheRightFaceOfTheRightFile) {
    const ResolveCase& c = GetParam();
    std::vector<std::string> logLines;
    // No bundled folder, fontconfig allowed, and a log that must stay empty: a face found at the
    // first choice is not worth a line.
    FontCatalog catalog({{}, true, [&](std::string_view l) { logLines.emplace_back(l); }});
    const auto face = catalog.resolve(c.role, c.script);
    ASSERT_TRUE(face.has_value());
    EXPECT_TRUE(fs::is_regular_file(face->file)) << face->file;
    EXPECT_EQ(face->file.filename(), c.file);
    EXPECT_EQ(face->index, c.index);
    EXPECT_EQ(face->family, c.family);
    // The face index must select the face we want inside the collection.
    const FaceNames names = namesInFile(*face);
    EXPECT_EQ(names.family, c.family);
    EXPECT_EQ(names.style, c.style);
    // `front()` is evaluated only when the check fails, and then there is a line to show.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// Japanese and Chinese share the .ttc collections and differ by index alone: 0 is the JP face and
// 2 the SC face. A lost index would still open the right file, but with the wrong language's
// letter shapes.
INSTANTIATE_TEST_SUITE_P(
    Installed, ResolveTable,
    ::testing::Values(
        ResolveCase{FontRole::Body, Script::Latin, "DejaVuSans.ttf", 0, "DejaVu Sans", "Book"},
        ResolveCase{FontRole::Emphasis, Script::Latin, "DejaVuSans-Bold.ttf", 0, "DejaVu Sans", "Bold"},
        ResolveCase{FontRole::Body, Script::Japanese, "NotoSansCJK-Regular.ttc", 0, "Noto Sans CJK JP",
                    "Regular"},
        ResolveCase{FontRole::Emphasis, Script::Japanese, "NotoSansCJK-Bold.ttc", 0, "Noto Sans CJK JP", "Bold"},
        ResolveCase{FontRole::Body, Script::Chinese, "NotoSansCJK-Regular.ttc", 2, "Noto Sans CJK SC",
                    "Regular"},
        ResolveCase{FontRole::Emphasis, Script::Chinese, "NotoSansCJK-Bold.ttc", 2, "Noto Sans CJK SC", "Bold"}));

TEST(FontCatalog, SystemLookUpRejectsTheFamilyFontconfigSubstitutes) {
    FontCatalog catalog({});
    // fontconfig answers this with DejaVu Sans; the catalog must not accept it.
    EXPECT_FALSE(catalog.findSystemFont("No Such Family Oxyra", FontWeight::Regular, "en").has_value());
    // The counterpart: a family that is really installed is accepted, so the refusal above is not
    // a look-up that finds nothing.
    EXPECT_TRUE(catalog.findSystemFont("DejaVu Sans", FontWeight::Bold, "de").has_value());
}

class BundledFonts : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("oxyra_fonts_" + std::to_string(::getpid()));
        fs::create_directories(dir / "fonts");
    }
    // Removes the links themselves; the installed fonts they point to stay untouched.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(BundledFonts, UsedWithoutFontconfigAndReportedWhenMissing) {
    // Asks the system for the font's place, so the link does not depend on where the distribution
    // puts DejaVu Sans.
    const auto system = FontCatalog({}).resolve(FontRole::Body, Script::Latin);
    ASSERT_TRUE(system.has_value());
    fs::create_symlink(system->file, dir / "fonts" / "DejaVuSans.ttf");

    std::vector<std::string> logLines;
    // With fontconfig off, the installed bold face is out of reach, and just what lies under
    // "fonts" counts.
    FontCatalog catalog({dir, false, [&](std::string_view l) { logLines.emplace_back(l); }});
    const auto latin = catalog.resolve(FontRole::Body, Script::Latin);
    ASSERT_TRUE(latin.has_value());
    EXPECT_EQ(latin->file, dir / "fonts" / "DejaVuSans.ttf");
    EXPECT_EQ(latin->index, 0);
    EXPECT_TRUE(logLines.empty());

    // The bold file is missing: the bundled regular face stands in, with a log line.
    const auto medium = catalog.resolve(FontRole::Emphasis, Script::Latin);
    ASSERT_TRUE(medium.has_value());
    EXPECT_EQ(medium->file, latin->file);
    ASSERT_EQ(logLines.size(), 1u);

    // Nothing at all for Japanese: says so, and logs it.
    EXPECT_FALSE(catalog.resolve(FontRole::Body, Script::Japanese).has_value());
    EXPECT_EQ(logLines.size(), 2u);
}

// A script's fallback face is found by its file name under resources/fonts
// (the browser's only source), Bold or else Regular; one found in no folder is
// asked for once, and found once it has arrived.
TEST_F(BundledFonts, FallbackFacesComeByFileNameAndAreFetchedWhenMissing) {
    const fs::path noto = "/usr/share/fonts/truetype/noto";
    fs::create_symlink(noto / "NotoSansThai-Regular.ttf", dir / "fonts" / "NotoSansThai-Regular.ttf");
    std::vector<std::string> asked;
    FontCatalog catalog({dir, false, {}});
    catalog.fetchMissing([&](std::string_view stem) { asked.emplace_back(stem); });

    // U+0E01 is a Thai letter. Emphasis wants Bold, but just Regular is there; it is taken without
    // a fetch and does not count as missing.
    const auto thai = catalog.fallback(FontRole::Emphasis, U'\u0E01');
    ASSERT_TRUE(thai.has_value());
    EXPECT_EQ(thai->file, dir / "fonts" / "NotoSansThai-Regular.ttf");
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(catalog.anyMissing()) << "every face looked for was found";

    // Two different Hebrew letters lead to the same face, so it is asked for once. The request
    // names the stem without weight or extension.
    EXPECT_FALSE(catalog.fallback(FontRole::Body, U'\u05E9').has_value());
    EXPECT_FALSE(catalog.fallback(FontRole::Body, U'\u05D3').has_value());
    EXPECT_EQ(asked, std::vector<std::string>{"NotoSansHebrew"});
    EXPECT_FALSE(catalog.fallback(FontRole::Body, U'\u2603').has_value());  // no script face, no fontconfig
    EXPECT_TRUE(catalog.anyMissing()) << "a text lacked letters";

    // Plays the part of the fetch: the file arrives under the name the catalog looks for.
    fs::create_symlink(noto / "NotoSansHebrew-Regular.ttf", dir / "fonts" / "NotoSansHebrew-Regular.ttf");
    // Called after the file has arrived and before the next look-up. That look-up then finds the
    // face and asks for nothing more, so `asked` keeps its one entry.
    catalog.forgetMissing();
    const auto hebrew = catalog.fallback(FontRole::Body, U'\u05E9');
    ASSERT_TRUE(hebrew.has_value());
    EXPECT_EQ(hebrew->file.filename(), "NotoSansHebrew-Regular.ttf");
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(catalog.anyMissing()) << "the faces missing before are forgotten";
}

// The distribution's folders come first, so that the first screen finds its
// fonts without loading fontconfig; what they lack, fontconfig finds.
TEST_F(BundledFonts, SystemFoldersComeBeforeFontconfig) {
    const auto system = FontCatalog({}).resolve(FontRole::Body, Script::Latin);
    ASSERT_TRUE(system.has_value());
    fs::create_symlink(system->file, dir / "fonts" / "DejaVuSans.ttf");
    std::vector<std::string> logLines;
    // The last option lists system folders. They are searched directly, so "fonts" itself is
    // passed here, whereas a bundled folder is given by its parent.
    FontCatalog catalog({{}, true, [&](std::string_view l) { logLines.emplace_back(l); }, {dir / "fonts"}});
    const auto latin = catalog.resolve(FontRole::Body, Script::Latin);
    ASSERT_TRUE(latin.has_value());
    EXPECT_EQ(latin->file, dir / "fonts" / "DejaVuSans.ttf");
    EXPECT_EQ(latin->family, "DejaVu Sans");
    // The folder lacks the bold file, but fontconfig is allowed: the real bold face from elsewhere
    // wins over the folder's regular one, and nothing is logged.
    const auto bold = catalog.resolve(FontRole::Emphasis, Script::Latin);
    ASSERT_TRUE(bold.has_value());
    EXPECT_EQ(bold->file.filename(), "DejaVuSans-Bold.ttf");
    EXPECT_NE(bold->file.parent_path(), dir / "fonts");
    EXPECT_TRUE(logLines.empty());
}

TEST_F(BundledFonts, SharedCollectionKeepsTheChineseFaceIndex) {
    const auto system = FontCatalog({}).resolve(FontRole::Body, Script::Chinese);
    ASSERT_TRUE(system.has_value());
    // The link carries the file name the catalog expects; the index has to come from the script,
    // as the name says nothing about it.
    fs::create_symlink(system->file, dir / "fonts" / "NotoSansCJK-Regular.ttc");
    FontCatalog catalog({dir, false, {}});
    const auto sc = catalog.resolve(FontRole::Body, Script::Chinese);
    ASSERT_TRUE(sc.has_value());
    EXPECT_EQ(sc->index, 2);
    EXPECT_EQ(namesInFile(*sc).family, "Noto Sans CJK SC");
}

TEST(FontCatalog, CoverageOfTheChosenFaces) {
    FontCatalog catalog({});
    const auto latin = catalog.resolve(FontRole::Body, Script::Latin);
    const auto jp = catalog.resolve(FontRole::Body, Script::Japanese);
    ASSERT_TRUE(latin && jp);
    // The line break at the end has to count as covered, though it is no letter to draw.
    const std::string european = "Größe café ñandú coração €–\n";
    EXPECT_TRUE(coversText(*latin, european));
    EXPECT_FALSE(coversText(*latin, "直"));
    // One character the font lacks is enough: "OK" is covered, the corner brackets are not.
    EXPECT_FALSE(coversText(*latin, "「OK」"));
    EXPECT_TRUE(coversText(*jp, "Press STARTボタンを押してください。直" + european));
    // A file that cannot be opened covers nothing; it is an answer, not an error.
    EXPECT_FALSE(coversText(FontFace{"/nonexistent/font.ttf", 0, {}}, "a"));
}

struct ScriptCase {
    const char* text;
    Script preference;
    Script expected;
};

TEST(ChooseScript, Table) {
    // The preference decides just where the text leaves it open. Without CJK characters the answer
    // is Latin, also for empty text and broken bytes; any kana makes it Japanese; ideographs or
    // CJK punctuation alone follow the preference, so "直" comes out either way.
    const ScriptCase cases[] = {
        {"", Script::Japanese, Script::Latin},
        {"Blutgasanalyse: Größe", Script::Chinese, Script::Latin},
        {"\xff\xfe", Script::Japanese, Script::Latin},
        {"ボタン", Script::Chinese, Script::Japanese},
        {"血液ガス分析", Script::Chinese, Script::Japanese},  // kana wins over the preference
        {"直", Script::Chinese, Script::Chinese},
        {"直", Script::Japanese, Script::Japanese},
        {"动脉血气分析", Script::Chinese, Script::Chinese},
        {"Press 开始", Script::Chinese, Script::Chinese},
        {"「OK」", Script::Chinese, Script::Chinese},  // CJK punctuation: the Latin font lacks it
    };
    for (const ScriptCase& c : cases) EXPECT_EQ(chooseScript(c.text, c.preference), c.expected) << c.text;
}

}  // namespace
}  // namespace oxyra
