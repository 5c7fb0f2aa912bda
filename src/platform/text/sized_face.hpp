#pragma once
// One face of a font file at one pixel size, on FreeType: line metrics, the
// width of a line of text, and drawing it.
//
// A line is laid out glyph after glyph from its characters' glyphs, each
// advanced by its hinted advance and kerned by the face's kerning pairs (the
// `kern` table; DejaVu Sans carries its pairs there). That is all the app's
// nine languages need: their texts are Latin, Greek and Cyrillic letters, kana
// and Han, with no script that reorders or joins its letters, and the
// Japanese or Chinese glyph forms come from the face index of the CJK
// collection. A character the face lacks is drawn as the face's missing-glyph
// box.
//
// Widths are whole pixels: hinted advances and grid-fitted kerning are whole
// pixels, and ink reaching past the pen (an "f" at the end, a "j" at the
// start) widens the line so nothing is cut. Glyph advances are cached, so
// measuring the many trial lines of a paragraph loads each glyph once.
//
// One FreeType face of a font serves every size drawn from it, each size an
// FT_Size of its own made current before use: a CJK face's tables are most
// of a megabyte, a size a few hundred bytes, so the sizes a long session
// comes to use cost next to nothing. The face reads the font's bytes in
// place and keeps them alive.
#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/text/freetype_library.hpp"

struct FT_FaceRec_;
struct FT_SizeRec_;

namespace oxyra {

/// One face of a font file, shared by the sizes opened from it.
using SharedFace = std::shared_ptr<FT_FaceRec_>;

class SizedFace {
public:
    /// Face `index` of the scalable font in the `size` bytes at `data`, which
    /// `bytes` keeps alive for as long as the face lives; null when FreeType
    /// cannot read it.
    static SharedFace openFace(FreeTypePtr library, std::shared_ptr<const void> bytes, const void* data,
                               std::size_t size, long index);
    /// `face` at `pixelSize` pixels to the em; null on failure.
    static std::unique_ptr<SizedFace> open(SharedFace face, int pixelSize);
    ~SizedFace();
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    /// Baseline to baseline, in pixels.
    [[nodiscard]] int lineSkip() const { return lineSkip_; }
    /// From the top of a line to its baseline, in pixels.
    [[nodiscard]] int ascent() const { return ascent_; }
    /// Whether the face has a glyph of its own for the character.
    [[nodiscard]] bool provides(char32_t cp) const;

    /// The width of the line in pixels (0 for nothing to draw).
    int width(std::string_view utf8);
    /// Lays the line's glyphs over `box` (RGBA32, white): each pixel's alpha
    /// goes "over" what is there. (x, top) is the line's top left corner, as
    /// width() measured it; glyphs are clipped to the box.
    void draw(std::string_view utf8, SDL_Surface* box, int x, int top);

private:
    /// A glyph's horizontal metrics in 26.6 fixed point, hinted.
    struct Metrics {
        long advance = 0;
        long inkLeft = 0;   ///< from the pen to the ink's left edge
        long inkRight = 0;  ///< from the pen to the ink's right edge
    };
    struct Extent {
        long left = 0;   ///< 26.6, at most 0: how far the ink reaches left of the pen's start
        long right = 0;  ///< 26.6: the pen's end or the ink's right edge, whichever is further
    };
    SizedFace(SharedFace face, FT_SizeRec_* size);
    /// Makes this size the face's current one: every call that measures or
    /// draws starts with it.
    void use();
    const Metrics& metrics(unsigned glyph);
    /// Calls each(glyph, pen) for the line's glyphs, pen in 26.6 from the start.
    template <class Each>
    Extent walk(std::string_view utf8, Each&& each);

    SharedFace shared_;  // declared first: outlives the size
    FT_FaceRec_* face_;
    FT_SizeRec_* size_;
    int lineSkip_ = 0, ascent_ = 0;
    std::unordered_map<unsigned, Metrics> metrics_;
};

}  // namespace oxyra
