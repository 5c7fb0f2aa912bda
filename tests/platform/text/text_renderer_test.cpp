#include "platform/text/text_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/font_catalog.hpp"

#include "support/temp_dir.hpp"

namespace oxyra {
namespace {

// No SDL_Init, no window: the renderer must work on its own.
class TextRendererTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so no test sees a renderer that another one
    // has used.
    TextRenderer renderer{FontCatalog::Options{}};
};

// RGBA32 names the byte order in memory, so alpha is the fourth byte on every platform. Rows are
// stepped by pitch because they may be padded. There is no bounds check: x and y must lie inside
// the surface.
Uint8 alphaAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3];  // RGBA32
}

// Bounds of the ink, both ends inclusive. With no ink the minimum stays huge and the maximum stays
// -1, so check the pixel count before using the bounds.
struct InkBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int pixels = 0;
};

// Scans rows y0 up to but not including y1; a negative y1 means down to the bottom. The threshold
// leaves out the faint antialiased edge pixels.
InkBox inkIn(const SDL_Surface* s, int y0 = 0, int y1 = -1) {
    InkBox box;
    if (y1 < 0) y1 = s->h;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alphaAt(s, x, y) > 128) {
                ++box.pixels;
                box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
            }
    return box;
}

// Width in pixels of the string laid out alone on one line, in the same face
// and size: what a line of a paragraph must measure too.
int aloneWidth(TextRenderer& r, const TextLayout& layout, const std::string& s, float ppu) {
    const auto alone = r.layout({s, FontRole::Body, layout.pixelSize / ppu, 0, TextAlign::Left, ppu});
    return alone ? alone->lineWidthsPx.at(0) : -1;
}

// Has ordinary spaces, a hyphen followed by a space and a hyphen inside a word, so both kinds of
// break can occur.
const char* const kGerman =
    "Die arterielle Blutgasanalyse misst den Sauerstoff- und Kohlendioxidpartialdruck sowie den pH-Wert "
    "des Blutes. Die Probe wird luftblasenfrei entnommen, sofort verschlossen und innerhalb kurzer Zeit "
    "analysiert, damit sich die Werte nicht verändern.";

// Has no spaces, so the wrapped lines must join to exactly this text. The kana in it decide the
// face.
const char* const kJapanese =
    "動脈血ガス分析では、血液中の酸素分圧と二酸化炭素分圧、そしてpHを測定します。"
    "採血後は気泡を取り除き、すぐに検体を密封して、できるだけ早く分析してください。";

TEST_F(TextRendererTest, WrappedParagraphMeasuresWrapWidthByLinesTimesLineSkip) {
    const float ppu = 2;
    const float wrap = 260;  // wider than "Kohlendioxidpartialdruck"
    const auto layout =
        renderer.layout({kGerman, FontRole::Body, 16, wrap, TextAlign::Left, ppu, Script::Japanese});
    ASSERT_TRUE(layout.has_value());
    ASSERT_GT(layout->lines.size(), 3u);
    EXPECT_EQ(layout->face.file.filename(), "DejaVuSans.ttf");
    EXPECT_EQ(layout->pixelSize, 32);
    EXPECT_FLOAT_EQ(layout->width, wrap);
    EXPECT_FLOAT_EQ(layout->height, static_cast<float>(layout->lines.size()) * layout->lineSkip);
    EXPECT_GT(layout->lineSkip, 16);  // a line skip is more than the em size

    // Every line fits and is full: the next word would not have fitted (as
    // the same line measures alone), and nothing is lost but the breaking spaces.
    std::string joined;
    for (std::size_t i = 0; i < layout->lines.size(); ++i) {
        const std::string& line = layout->lines[i];
        EXPECT_LE(layout->lineWidths[i], wrap) << line;
        EXPECT_FLOAT_EQ(layout->lineWidths[i] * ppu, static_cast<float>(aloneWidth(renderer, *layout, line, ppu)));
        if (i + 1 < layout->lines.size()) {
            std::istringstream next(layout->lines[i + 1]);
            std::string word;
            next >> word;
            if (line.back() != '-') {
                EXPECT_GT(aloneWidth(renderer, *layout, line + " " + word, ppu), wrap * ppu) << line;
            }
        }
        joined += (i == 0 || joined.back() == '-' ? "" : " ") + line;
    }
    EXPECT_EQ(joined, kGerman);
}

TEST_F(TextRendererTest, LatinTextIsKerned) {
    auto width = [&](const char* s) {
        return renderer.layout({s, FontRole::Body, 40, 0, TextAlign::Left, 1})->width;
    };
    EXPECT_LT(width("AV"), width("A") + width("V") - 1);
}

// The sizes of one font share its face, each made current as it is used: texts
// at sizes taken in turn measure and draw exactly as each size does in a
// renderer of its own (a size left current from the last text would give the
// wrong advances, kerning or glyph bitmaps).
TEST_F(TextRendererTest, SizesTakenInTurnDrawAsEachAlone) {
    auto shot = [](TextRenderer& r, const char* text, float size) {
        const auto l = r.layout({text, FontRole::Body, size, 0, TextAlign::Left, 1});
        EXPECT_TRUE(l) << text;
        const TextSurfacePtr s = l ? r.rasterize(*l) : nullptr;
        std::string pixels;
        if (s)
            for (int y = 0; y < s->h; ++y)
                pixels.append(static_cast<const char*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(s->w) * 4);
        return std::make_tuple(l ? l->lineWidthsPx : std::vector<int>{}, l ? l->lineSkipPx : 0, pixels);
    };
    for (const char* text : {"AVATAR Wolf", "\xe9\x87\x9d\xe3\x81\xa8\xe6\xa4\x9c\xe4\xbd\x93"}) {
        for (float size : {12.0f, 31.0f, 64.0f}) {
            TextRenderer alone{FontCatalog::Options{}};
            const auto expected = shot(alone, text, size);
            // Another size of the same face in between, then this one again.
            shot(renderer, text, size == 12.0f ? 64.0f : 12.0f);
            EXPECT_EQ(shot(renderer, text, size), expected) << text << " at " << size;
        }
    }
}

// Ink that reaches past the pen (the hook of a "j" left of its start, an "f"
// leaning out at the end) widens the box instead of being cut off.
TEST_F(TextRendererTest, OverhangingInkIsNotCut) {
    for (const char* s : {"j", "jaf", "\xC6\x92", "Tj"}) {
        const auto tight = renderer.layout({s, FontRole::Body, 48, 0, TextAlign::Left, 1});
        const auto roomy = renderer.layout({s, FontRole::Body, 48, 300, TextAlign::Center, 1});
        ASSERT_TRUE(tight && roomy) << s;
        const TextSurfacePtr a = renderer.rasterize(*tight), b = renderer.rasterize(*roomy);
        ASSERT_TRUE(a && b);
        const InkBox inTight = inkIn(a.get()), inRoomy = inkIn(b.get());
        EXPECT_GT(inTight.pixels, 0) << s;
        EXPECT_EQ(inTight.pixels, inRoomy.pixels) << s;
        EXPECT_LE(inTight.maxX - inTight.minX + 1, a->w) << s;
    }
}

TEST_F(TextRendererTest, JapaneseParagraphWrapsWithKinsokuInTheJapaneseFace) {
    const auto layout =
        renderer.layout({kJapanese, FontRole::Body, 15, 140, TextAlign::Left, 2, Script::Chinese});
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->face.index, 0);  // kana present: Japanese, whatever the preference
    ASSERT_GT(layout->lines.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < layout->lines.size(); ++i) {
        EXPECT_LE(layout->lineWidths[i], 140.0f);
        EXPECT_NE(layout->lines[i].rfind("、", 0), 0u);
        EXPECT_NE(layout->lines[i].rfind("。", 0), 0u);
        joined += layout->lines[i];
    }
    EXPECT_EQ(joined, kJapanese);
}

TEST_F(TextRendererTest, WithoutWrapTheBoxIsTheWidestLine) {
    const auto layout = renderer.layout({"Hi\nHello there", FontRole::Emphasis, 20, 0, TextAlign::Left, 1});
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->lines.size(), 2u);
    EXPECT_EQ(layout->face.file.filename(), "DejaVuSans-Bold.ttf");
    EXPECT_FLOAT_EQ(layout->width, std::max(layout->lineWidths[0], layout->lineWidths[1]));
    EXPECT_FLOAT_EQ(layout->width, layout->lineWidths[1]);
    EXPECT_FLOAT_EQ(layout->height, 2 * layout->lineSkip);
}

TEST_F(TextRendererTest, SurfaceHasTheLayoutSizeAndInkOnlyOnTextLines) {
    const float ppu = 1.5f;
    const auto layout = renderer.layout({"Hello\n\nWorld \xff", FontRole::Body, 20, 0, TextAlign::Left, ppu});
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->lines.size(), 3u);
    const TextSurfacePtr s = renderer.rasterize(*layout);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    EXPECT_EQ(s->w, static_cast<int>(std::lround(layout->width * ppu)));
    EXPECT_FLOAT_EQ(static_cast<float>(s->h), layout->height * ppu);
    const int skip = layout->lineSkipPx;
    EXPECT_GT(inkIn(s.get(), 0, skip).pixels, 50);
    EXPECT_EQ(inkIn(s.get(), skip, 2 * skip).pixels, 0);  // the empty line
    EXPECT_GT(inkIn(s.get(), 2 * skip, 3 * skip).pixels, 50);
    // White glyphs: the caller tints by colour modulation.
    const auto* px = static_cast<const Uint8*>(s->pixels);
    for (int i = 0; i < s->w * s->h; i += 7) {
        const Uint8* p = px + (i / s->w) * s->pitch + (i % s->w) * 4;
        ASSERT_EQ(p[0] & p[1] & p[2], 255);
    }
}

TEST_F(TextRendererTest, AlignmentPlacesTheInkInTheBox) {
    const float box = 200;
    struct Case {
        TextAlign align;
        float expectedCentre;
    };
    const auto probe = renderer.layout({"Hi", FontRole::Body, 20, box, TextAlign::Left, 1});
    ASSERT_TRUE(probe.has_value());
    const float lineW = probe->lineWidths[0];
    for (const Case c : {Case{TextAlign::Left, lineW / 2}, Case{TextAlign::Center, box / 2},
                         Case{TextAlign::Right, box - lineW / 2}}) {
        const auto layout = renderer.layout({"Hi", FontRole::Body, 20, box, c.align, 1});
        ASSERT_TRUE(layout.has_value());
        const TextSurfacePtr s = renderer.rasterize(*layout);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->w, 200);
        const InkBox ink = inkIn(s.get());
        ASSERT_GT(ink.pixels, 0);
        EXPECT_NEAR((ink.minX + ink.maxX + 1) / 2.0f, c.expectedCentre, 3.0f) << static_cast<int>(c.align);
    }
}

TEST_F(TextRendererTest, FaceIndexGivesJapaneseAndChineseGlyphForms) {
    auto render = [&](Script preference) {
        const auto layout = renderer.layout({"直", FontRole::Body, 64, 0, TextAlign::Left, 1, preference});
        EXPECT_TRUE(layout.has_value());
        return std::make_pair(layout->face.index, renderer.rasterize(*layout));
    };
    const auto [jpIndex, jp] = render(Script::Japanese);
    const auto [scIndex, sc] = render(Script::Chinese);
    EXPECT_EQ(jpIndex, 0);
    EXPECT_EQ(scIndex, 2);
    ASSERT_TRUE(jp && sc);
    ASSERT_EQ(jp->w, sc->w);
    ASSERT_EQ(jp->h, sc->h);
    int differing = 0;
    for (int y = 0; y < jp->h; ++y)
        for (int x = 0; x < jp->w; ++x)
            if (std::abs(alphaAt(jp.get(), x, y) - alphaAt(sc.get(), x, y)) > 128) ++differing;
    // The forms differ in the inner strokes: a clear share of the ink, not edge noise.
    EXPECT_GT(differing, inkIn(jp.get()).pixels / 20);
}

// The texts set a no-break space between a number and its unit: every face
// the app draws with has a blank glyph for it (the narrow one in the Latin
// faces, which French uses), never the missing-glyph box, and a wrapped
// paragraph keeps the pair on one line.
TEST_F(TextRendererTest, NoBreakSpacesDrawBlankAndHoldNumberAndUnitTogether) {
    struct Case {
        FontRole font;
        Script script;
        const char* glued;
        const char* plain;
    };
    const Case cases[] = {
        {FontRole::Body, Script::Latin, "30\u00a0min", "30 min"},
        {FontRole::Emphasis, Script::Latin, "30\u00a0min", "30 min"},
        {FontRole::Body, Script::Latin, "30\u202fmin", "30 min"},
        {FontRole::Emphasis, Script::Latin, "30\u202fmin", "30 min"},
        {FontRole::Body, Script::Japanese, "\u691c\u4f5330\u00a0min", "\u691c\u4f5330 min"},
        {FontRole::Emphasis, Script::Japanese, "\u691c\u4f5330\u00a0min", "\u691c\u4f5330 min"},
        {FontRole::Body, Script::Chinese, "\u6837\u672c30\u00a0min", "\u6837\u672c30 min"},
        {FontRole::Emphasis, Script::Chinese, "\u6837\u672c30\u00a0min", "\u6837\u672c30 min"},
    };
    for (const Case& c : cases) {
        const auto face = FontCatalog(FontCatalog::Options{}).resolve(c.font, c.script);
        ASSERT_TRUE(face.has_value()) << static_cast<int>(c.font);
        EXPECT_TRUE(coversText(*face, c.glued)) << static_cast<int>(c.font) << " " << c.glued;
        const auto glued = renderer.layout({c.glued, c.font, 24, 0, TextAlign::Left, 1, c.script});
        const auto plain = renderer.layout({c.plain, c.font, 24, 0, TextAlign::Left, 1, c.script});
        ASSERT_TRUE(glued && plain);
        EXPECT_EQ(glued->face.index, plain->face.index);
        const TextSurfacePtr g = renderer.rasterize(*glued), p = renderer.rasterize(*plain);
        ASSERT_TRUE(g && p);
        EXPECT_EQ(inkIn(g.get()).pixels, inkIn(p.get()).pixels) << static_cast<int>(c.font) << " " << c.glued;
    }
    const std::string paragraph =
        "Plastic syringes stay at room temperature and are analysed within 30\u00a0min; lactate "
        "within about 15\u00a0min, and a syringe on ice at 4\u00a0\u00b0C only when 30\u00a0min "
        "cannot be kept.";
    for (float width : {90.f, 110.f, 130.f, 150.f, 170.f, 190.f}) {
        const auto layout = renderer.layout({paragraph, FontRole::Body, 13, width, TextAlign::Left, 2});
        ASSERT_TRUE(layout.has_value());
        for (const std::string& line : layout->lines) {
            const bool endsInNumber = !line.empty() && line.back() >= '0' && line.back() <= '9';
            EXPECT_FALSE(endsInNumber) << "width " << width << ": " << line;
            EXPECT_NE(line.rfind("min", 0), 0u) << "width " << width << ": " << line;
            EXPECT_NE(line.rfind("\u00b0C", 0), 0u) << "width " << width << ": " << line;
        }
    }
}

TEST_F(TextRendererTest, EmptyTextIsOneEmptyLine) {
    const auto layout = renderer.layout({"", FontRole::Body, 20, 100, TextAlign::Center, 1});
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->lines.size(), 1u);
    EXPECT_FLOAT_EQ(layout->height, layout->lineSkip);
    const TextSurfacePtr s = renderer.rasterize(*layout);
    ASSERT_TRUE(s);
    EXPECT_EQ(inkIn(s.get()).pixels, 0);
}


// The browser starts with a face cut to the interface's texts and later
// writes the whole face over it: once told, the renderer draws from the new file.
TEST(TextRendererFontFiles, ClosedFontsAreReadAgainFromTheirFiles) {
    testing::TempDir res;
    std::filesystem::create_directories(res / "fonts");
    const std::filesystem::path bundled = res / "fonts/DejaVuSans.ttf";
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    std::filesystem::copy_file(dejavu / "DejaVuSans.ttf", bundled);
    FontCatalog::Options fonts;
    fonts.resources = res.path();
    fonts.useFontconfig = false;
    fonts.systemFolders = {};
    TextRenderer r{fonts};
    const TextRequest hello{"Hello", FontRole::Body, 20, 0, TextAlign::Left, 2};
    const auto regular = r.layout(hello);
    ASSERT_TRUE(regular.has_value());
    ASSERT_EQ(regular->face.file, bundled);

    // A new file in the old one's place (the old one may be mapped).
    std::filesystem::copy_file(dejavu / "DejaVuSans-Bold.ttf", res / "fonts/new.ttf");
    std::filesystem::rename(res / "fonts/new.ttf", bundled);
    EXPECT_EQ(r.layout(hello)->lineWidthsPx, regular->lineWidthsPx) << "an open font is kept";
    r.closeFonts();
    const auto bold = r.layout(hello);
    ASSERT_TRUE(bold.has_value());
    EXPECT_GT(bold->lineWidthsPx.at(0), regular->lineWidthsPx.at(0)) << "the bold face is wider";
}

}  // namespace
}  // namespace oxyra
