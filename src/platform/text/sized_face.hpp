#pragma once
// One face of a font file at one pixel size, on FreeType and HarfBuzz: line
// metrics, shaping a run of text into positioned glyphs, and drawing a glyph.
//
// HarfBuzz shapes with the face's own OpenType tables (GSUB, GPOS, and the
// older `kern` table where a face has no GPOS kerning): Arabic letters take
// their joined forms, marks sit where the font anchors them, Indic and Thai
// clusters are formed as their scripts require. Advances are FreeType's hinted
// ones, whole pixels, so a text measures the same as it is drawn; the offsets
// HarfBuzz adds (kerning, mark anchors) are fractions of a pixel in 26.6.
// Lines, directions and the choice of face per character are text_line.hpp's
// work.
//
// One FreeType face of a font serves every size drawn from it, each size an
// FT_Size of its own made current before use: a CJK face's tables are most
// of a megabyte, a size a few hundred bytes, so the sizes a long session
// comes to use cost next to nothing. HarfBuzz reads the same bytes in place
// (one hb_face per FreeType face, kept in the face's client data). The face
// reads the font's bytes in place and keeps them alive.
#include <SDL.h>

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "platform/text/freetype_library.hpp"

struct FT_FaceRec_;
struct FT_SizeRec_;
struct hb_font_t;
struct hb_buffer_t;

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
    /// The face this size was opened from.
    [[nodiscard]] const FT_FaceRec_* face() const { return face_; }

    /// A glyph's horizontal metrics in 26.6 fixed point, hinted.
    struct Metrics {
        long advance = 0;
        long inkLeft = 0;   ///< from the pen to the ink's left edge
        long inkRight = 0;  ///< from the pen to the ink's right edge
    };
    const Metrics& metrics(unsigned glyph);

    /// Shapes the buffer's text (its direction, script and language set by
    /// the caller) with this face at this size; positions come in 26.6.
    void shape(hb_buffer_t* buffer);

    /// Lays the glyph over `box` (RGBA32, white): each pixel's alpha goes
    /// "over" what is there. `penX` and `rise` are 26.6 from the box's left
    /// edge and up from `baseline`; the glyph is clipped to the box.
    void drawGlyph(unsigned glyph, SDL_Surface* box, long penX, int baseline, long rise);

private:
    struct FontFree {
        void operator()(hb_font_t* f) const;
    };
    SizedFace(SharedFace face, FT_SizeRec_* size);
    /// Makes this size the face's current one: every call that measures or
    /// draws starts with it.
    void use();

    SharedFace shared_;  // declared first: outlives the size
    FT_FaceRec_* face_;
    FT_SizeRec_* size_;
    std::unique_ptr<hb_font_t, FontFree> hb_;
    int lineSkip_ = 0, ascent_ = 0;
    std::unordered_map<unsigned, Metrics> metrics_;
};

}  // namespace oxyra
