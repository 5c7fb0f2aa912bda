#include "platform/text/sized_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <hb.h>

#include <algorithm>

namespace oxyra {
namespace {

/// 26.6 fixed point up to whole pixels.
int ceilPixels(long v) { return static_cast<int>((v + 63) >> 6); }

/// Coverage `a` over `da`, as alpha compositing lays one layer over another.
Uint8 over(Uint8 a, Uint8 da) {
    if (a == 0) return da;
    if (da == 0 || a == 255) return a;
    return static_cast<Uint8>(a + (da * (255 - a) + 127) / 255);
}

/// HarfBuzz's view of the face, made once per FreeType face from the same
/// bytes and freed with it.
hb_face_t* hbFaceOf(FT_Face face) { return static_cast<hb_face_t*>(face->generic.data); }

void freeHbFace(void* object) {
    auto* face = static_cast<FT_Face>(object);
    hb_face_destroy(hbFaceOf(face));
    face->generic.data = nullptr;
}

/// HarfBuzz asks each glyph's advance of this; everything else (the glyphs
/// of characters, GPOS, extents) comes from its own reading of the font.
hb_position_t hintedAdvance(hb_font_t*, void* sized, hb_codepoint_t glyph, void*) {
    return static_cast<hb_position_t>(static_cast<SizedFace*>(sized)->metrics(glyph).advance);
}

hb_font_funcs_t* hintedFuncs() {
    static hb_font_funcs_t* funcs = [] {
        hb_font_funcs_t* f = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advance_func(f, hintedAdvance, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

void SizedFace::FontFree::operator()(hb_font_t* f) const { hb_font_destroy(f); }

SharedFace SizedFace::openFace(FreeTypePtr library, std::shared_ptr<const void> bytes, const void* data,
                               std::size_t size, long index) {
    if (!library || !data || size == 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library.get(), static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), index,
                           &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    hb_blob_t* blob = hb_blob_create(static_cast<const char*>(data), static_cast<unsigned>(size),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->generic.data = hb_face_create(blob, static_cast<unsigned>(index));
    face->generic.finalizer = freeHbFace;
    hb_blob_destroy(blob);  // the face holds it
    // The deleter holds the library and the bytes, so both outlive the face.
    return SharedFace(face, [library = std::move(library), bytes = std::move(bytes)](FT_Face f) { FT_Done_Face(f); });
}

std::unique_ptr<SizedFace> SizedFace::open(SharedFace face, int pixelSize) {
    if (!face || pixelSize <= 0) return nullptr;
    FT_Size size = nullptr;
    if (FT_New_Size(face.get(), &size) != 0) return nullptr;
    if (FT_Activate_Size(size) != 0 || FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    return std::unique_ptr<SizedFace>(new SizedFace(std::move(face), size));
}

SizedFace::SizedFace(SharedFace face, FT_SizeRec_* size) : shared_(std::move(face)), face_(shared_.get()), size_(size) {
    // The font's own ascender and line gap, scaled and rounded up: a line is
    // as tall as the font was designed, whatever its hinting does.
    const FT_Fixed scale = size_->metrics.y_scale;
    ascent_ = ceilPixels(FT_MulFix(face_->ascender, scale));
    lineSkip_ = ceilPixels(FT_MulFix(face_->height, scale));

    // A font of HarfBuzz's own on the face, at this size in 26.6, with the
    // hinted advances put in by a child font.
    hb_font_t* parent = hb_font_create(hbFaceOf(face_));
    hb_font_set_scale(parent, static_cast<int>(FT_MulFix(face_->units_per_EM, size_->metrics.x_scale)),
                      static_cast<int>(FT_MulFix(face_->units_per_EM, size_->metrics.y_scale)));
    hb_font_set_ppem(parent, size_->metrics.x_ppem, size_->metrics.y_ppem);
    hb_font_t* font = hb_font_create_sub_font(parent);
    hb_font_destroy(parent);  // the child holds it
    hb_font_set_funcs(font, hintedFuncs(), this, nullptr);
    hb_.reset(font);
}

SizedFace::~SizedFace() {
    hb_.reset();
    FT_Done_Size(size_);
}

void SizedFace::use() {
    if (face_->size != size_) FT_Activate_Size(size_);
}

bool SizedFace::provides(char32_t cp) const { return FT_Get_Char_Index(face_, cp) != 0; }

const SizedFace::Metrics& SizedFace::metrics(unsigned glyph) {
    auto [it, added] = metrics_.try_emplace(glyph);
    if (added) use();
    if (added && FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) == 0) {
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        it->second = {face_->glyph->advance.x, m.horiBearingX, m.horiBearingX + m.width};
    }
    return it->second;
}

void SizedFace::shape(hb_buffer_t* buffer) { hb_shape(hb_.get(), buffer, nullptr, 0); }

void SizedFace::drawGlyph(unsigned glyph, SDL_Surface* box, long penX, int baseline, long rise) {
    if (!box || box->format->BytesPerPixel != 4) return;
    use();
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) != 0) return;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& b = face_->glyph->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO) return;
    // Hinted glyphs sit on whole pixels: pens and offsets are rounded.
    const int gx = static_cast<int>((penX + 32) >> 6) + face_->glyph->bitmap_left;
    const int gy = baseline - static_cast<int>((rise + 32) >> 6) - face_->glyph->bitmap_top;
    const int x0 = std::max(0, -gx), y0 = std::max(0, -gy);
    const int x1 = std::min(static_cast<int>(b.width), box->w - gx);
    const int y1 = std::min(static_cast<int>(b.rows), box->h - gy);
    auto* pixels = static_cast<Uint8*>(box->pixels);
    const int alphaByte = box->format->Ashift / 8;  // RGBA32: the fourth byte in memory
    for (int y = y0; y < y1; ++y) {
        const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
        Uint8* dst = pixels + static_cast<std::ptrdiff_t>(gy + y) * box->pitch;
        for (int i = x0; i < x1; ++i) {
            const Uint8 a = b.pixel_mode == FT_PIXEL_MODE_GRAY
                                ? src[i]
                                : static_cast<Uint8>((src[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0);
            Uint8& da = dst[static_cast<std::ptrdiff_t>(gx + i) * 4 + alphaByte];
            da = over(a, da);
        }
    }
}

}  // namespace oxyra
