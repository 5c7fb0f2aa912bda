#pragma once
// Lays out and rasterises the app's texts on FreeType and HarfBuzz
// (platform/text/sized_face.hpp, text_line.hpp), using our own line breaker
// and the font catalog. Lines are broken in the text's own (logical) order,
// each measured as shaped, and each line is put in visual order when shaped.
// A character the script's font lacks (Devanagari, Thai, ...) is drawn with
// a fallback face, which is opened only once a text needs it.
//
// A layout is measured without rasterising, so scenes can place things by the
// height of a text before anything is drawn. Everything works without a window:
// FreeType needs no video subsystem.
//
// Ownership: the TextRenderer owns its font catalog and the open faces
// (cached by file, face index and pixel size). Font files are mapped
// into memory once and shared by all sizes: FreeType reading a 20 MB CJK
// collection through file seeks made a CJK paragraph three times slower. A TextLayout is a plain value
// and may outlive nothing but the renderer that rasterises it. All calls on
// the app's one thread.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/display/text_engine.hpp"  // TextAlign, FontRole
#include "platform/text/font_catalog.hpp"
#include "platform/text/freetype_library.hpp"
#include "platform/text/text_line.hpp"

struct FT_FaceRec_;

namespace oxyra {

class SizedFace;
using SharedFace = std::shared_ptr<FT_FaceRec_>;  // one face of a font file (sized_face.hpp)

struct TextRequest {
    std::string_view text;                 ///< UTF-8; invalid bytes are drawn as U+FFFD
    FontRole font = FontRole::Body;
    float size = 14;                       ///< content units
    float wrapWidth = 0;                   ///< content units; 0 = no wrapping (only "\n" breaks)
    TextAlign align = TextAlign::Left;
    float pixelsPerUnit = 1;
    Script cjkPreference = Script::Japanese;  ///< how Han-only text is read, from the interface language
};

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<float> lineWidths;  ///< content units
    float width = 0;                ///< content units: the wrap width when wrapping, else the widest line
    float height = 0;               ///< content units: lines * lineSkip
    float lineSkip = 0;             ///< content units

    // What rasterize() needs, in pixels.
    FontFace face;
    FontRole role = FontRole::Body;  ///< which fallback faces go with it
    int pixelSize = 0;
    int boxWidthPx = 0;
    int lineSkipPx = 0;
    std::vector<int> lineWidthsPx;
    TextAlign align = TextAlign::Left;
};

struct TextSurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using TextSurfacePtr = std::unique_ptr<SDL_Surface, TextSurfaceFree>;

class TextRenderer {
public:
    explicit TextRenderer(FontCatalog::Options fonts);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    /// Breaks and measures the text at pixel size round(size * pixelsPerUnit).
    /// Nothing when no font can be found or opened.
    std::optional<TextLayout> layout(const TextRequest& request);

    /// The layout as an RGBA32 surface of round(width * ppu) x (lines *
    /// lineSkipPx) pixels: white glyphs on transparent white, each line
    /// aligned in the box; the caller tints. Null on failure.
    TextSurfacePtr rasterize(const TextLayout& layout);

    FontCatalog& catalog() { return catalog_; }
    [[nodiscard]] const FontCatalog& catalog() const { return catalog_; }

    /// The glyphs of one line of the layout, as rasterize() draws them, with
    /// the family of the face each comes from.
    struct Glyph {
        unsigned id = 0;
        std::size_t cluster = 0;  ///< byte offset in the line
        long x = 0, rise = 0;     ///< 26.6
        std::string family;       ///< the face's family name
    };
    std::vector<Glyph> glyphs(const TextLayout& layout, std::size_t line);

    /// Closes every open font, so that the next layout reads the font files
    /// again: a file may have been replaced by a fuller one (the browser
    /// starts with faces cut to the interface's texts).
    void closeFonts();

    /// How many font sizes stay open at once; the least recently used is
    /// closed, and a face with no size open with it.
    static constexpr std::size_t kMaxOpenFonts = 32;

private:
    using FontKey = std::tuple<std::string, int, int>;  // file, face index, pixel size
    class FontFile;  // a font file's bytes in memory, shared by every face opened from it
    struct OpenFont {
        std::unique_ptr<SizedFace> face;  // holds its shared face, which holds the bytes
        std::uint64_t lastUse = 0;
    };

    SizedFace* font(const FontFace& face, int pixelSize);
    /// The face at the size that draws `cp` for the role, when the main face lacks it.
    SizedFace* fallback(FontRole role, char32_t cp, int pixelSize);
    ShapedLine shape(std::string_view line, SizedFace& main, FontRole role, int pixelSize);
    /// The face of the font file, opened once for all its sizes.
    SharedFace sharedFace(const FontFace& face);
    std::shared_ptr<const FontFile> fontFile(const std::string& path);

    FreeTypePtr freetype_;  // started with the first face; first member: freed after every face
    FontCatalog catalog_;
    std::map<std::string, std::weak_ptr<const FontFile>> files_;
    std::map<std::pair<std::string, int>, std::weak_ptr<FT_FaceRec_>> faces_;  // file, face index
    std::map<FontKey, OpenFont> fonts_;
    std::uint64_t useCounter_ = 0;
};

}  // namespace oxyra
