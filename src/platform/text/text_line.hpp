#pragma once
// One line of text shaped into glyphs in the order they are drawn, left to
// right.
//
// FriBidi gives each character its embedding level (Unicode's bidirectional
// algorithm, the paragraph's direction taken from the line's first strong
// character), the line is cut into runs of one level, one script and one
// face, the runs are put in visual order, and HarfBuzz shapes each in its
// direction. So "דנה לוי" is drawn right to left, an Arabic name joined and
// after a Latin one in a left-to-right line, a Devanagari or Thai cluster
// formed by its script's shaper. Control characters are dropped, as they
// have nothing to draw.
//
// A character the main face lacks is drawn with the face `fallback` gives
// for it; marks and joiners stay with the face of the character they attach
// to, since a mark is positioned on its base only within one font.
#include <SDL.h>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace oxyra {

class SizedFace;

struct PlacedGlyph {
    SizedFace* face = nullptr;
    unsigned glyph = 0;       ///< the face's glyph index; 0 is its missing-glyph box
    std::size_t cluster = 0;  ///< byte offset in the line of the character the glyph starts at
    long x = 0;               ///< 26.6, the glyph's origin from the line's first pen position
    long rise = 0;            ///< 26.6, up from the baseline (mark offsets)
};

struct ShapedLine {
    std::vector<PlacedGlyph> glyphs;  ///< in visual order, left to right
    long left = 0;                    ///< 26.6, at most 0: how far the ink reaches left of the first pen
    long right = 0;                   ///< 26.6: the last pen or the ink's right edge, whichever is further

    /// Whole pixels from the ink's left edge to the right end (0 for nothing).
    [[nodiscard]] int widthPx() const { return static_cast<int>((right - left + 63) >> 6); }
};

/// The face that draws a character the main face lacks; null for none.
using FallbackFace = std::function<SizedFace*(char32_t)>;

ShapedLine shapeLine(std::string_view utf8, SizedFace& main, const FallbackFace& fallback);

/// Draws the line over `box` (RGBA32, white) with the left edge of its ink at
/// x and `baseline` pixels down from the box's top.
void drawLine(const ShapedLine& line, SDL_Surface* box, int x, int baseline);

}  // namespace oxyra
