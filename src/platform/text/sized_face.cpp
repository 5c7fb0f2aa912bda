#include "platform/text/sized_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>

#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

/// 26.6 fixed point up to whole pixels.
int ceilPixels(long v) { return static_cast<int>((v + 63) >> 6); }

/// Characters with nothing to draw and no width: the C0 controls and DEL.
bool invisible(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

/// Coverage `a` over `da`, as alpha compositing lays one layer over another.
Uint8 over(Uint8 a, Uint8 da) {
    if (a == 0) return da;
    if (da == 0 || a == 255) return a;
    return static_cast<Uint8>(a + (da * (255 - a) + 127) / 255);
}

}  // namespace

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
}

SizedFace::~SizedFace() { FT_Done_Size(size_); }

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

template <class Each>
SizedFace::Extent SizedFace::walk(std::string_view utf8, Each&& each) {
    Extent e;
    long pen = 0;
    FT_UInt previous = 0;
    const bool kerned = FT_HAS_KERNING(face_);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const utf8::Decoded d = utf8::decodeAt(utf8, pos);
        pos += d.length;
        if (invisible(d.cp)) continue;
        const FT_UInt glyph = FT_Get_Char_Index(face_, d.cp);  // 0: the missing-glyph box
        if (kerned && previous != 0 && glyph != 0) {
            FT_Vector k{0, 0};
            if (FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
        }
        const Metrics& m = metrics(glyph);
        e.left = std::min(e.left, pen + m.inkLeft);
        e.right = std::max(e.right, pen + m.inkRight);
        each(glyph, pen);
        pen += m.advance;
        e.right = std::max(e.right, pen);
        previous = glyph;
    }
    return e;
}

int SizedFace::width(std::string_view utf8) {
    use();
    const Extent e = walk(utf8, [](FT_UInt, long) {});
    return ceilPixels(e.right - e.left);
}

void SizedFace::draw(std::string_view utf8, SDL_Surface* box, int x, int top) {
    if (!box || box->format->BytesPerPixel != 4) return;
    use();
    // The left edge of the ink lies at x: pens start that far in.
    const Extent e = walk(utf8, [](FT_UInt, long) {});
    const long origin = static_cast<long>(x) * 64 - e.left;
    const int baseline = top + ascent_;
    auto* pixels = static_cast<Uint8*>(box->pixels);
    const int alphaByte = box->format->Ashift / 8;  // RGBA32: the fourth byte in memory
    walk(utf8, [&](FT_UInt glyph, long pen) {
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) != 0) return;
        if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
        const FT_Bitmap& b = face_->glyph->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO) return;
        // Hinted pens are whole pixels; round all the same for unhinted faces.
        const int gx = static_cast<int>((origin + pen + 32) >> 6) + face_->glyph->bitmap_left;
        const int gy = baseline - face_->glyph->bitmap_top;
        const int x0 = std::max(0, -gx), y0 = std::max(0, -gy);
        const int x1 = std::min(static_cast<int>(b.width), box->w - gx);
        const int y1 = std::min(static_cast<int>(b.rows), box->h - gy);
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
    });
}

}  // namespace oxyra
