/*
 * Decodes a PNG held in memory in three stages. parse checks the chunks and gathers header,
 * palette and joined image data into a Parsed; libdeflate inflates that data into one buffer; then
 * each row is unfiltered in place and converted into the surface. Rows must go from top to bottom,
 * since a filter may refer to the restored bytes of the row above. A refusal at any stage returns
 * null, and the owning pointers free what was allocated so far.
 */
#include "platform/backend/draw/png_fast.hpp"

#include <libdeflate.h>

#include "platform/backend/draw/png_file.hpp"  // kMaxSide

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace oxyra::png {
namespace {

constexpr std::size_t kMaxUnpacked = 64u << 20;  // larger pictures go to libpng, row by row

// PNG stores integers with the high byte first. The high bytes are widened to unsigned before
// shifting, as a promoted int could overflow into its sign bit.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The array size of 5 makes the compiler reject any literal that is not four letters and a
// terminator.
bool is(const unsigned char* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

/// A chunk type is four ASCII letters; libpng refuses a file with any other.
bool validType(const unsigned char* type) {
    for (int i = 0; i < 4; ++i) {
        // Clearing bit 0x20 folds lower case onto upper, 'i' (0x69) to 'I' (0x49), so one range
        // check covers both.
        const unsigned char c = type[i] & 0xDF;  // upper case
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

struct Header {
    std::uint32_t width = 0, height = 0;
    int colour = 0;    // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int channels = 0;  // bytes a pixel at 8 bits a channel
};

/// What the chunks say, when they are all well formed and of the kinds decoded here.
struct Parsed {
    Header h;
    std::uint32_t palette[256] = {};  // ARGB8888
    std::size_t paletteSize = 0;
    std::vector<unsigned char> idat;  // the image data, joined
};

bool readHeader(const unsigned char* c, std::uint32_t length, Header& h) {
    if (length != 13) return false;
    h.width = be32(c);
    h.height = be32(c + 4);
    const int depth = c[8], colour = c[9], compression = c[10], filter = c[11], interlace = c[12];
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide) return false;
    if (depth != 8 || compression != 0 || filter != 0 || interlace != 0) return false;
    // Indexed by colour type; the zeros at 1 and 5 mark types that PNG does not define. The range
    // test on the next line runs first and keeps the index inside the table.
    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    if (colour < 0 || colour > 6 || kChannels[colour] == 0) return false;
    h.colour = colour;
    h.channels = kChannels[colour];
    return true;
}

bool parse(const unsigned char* data, std::size_t size, Parsed& out) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    std::size_t pos = 8;
    bool header = false, sawIdat = false, idatEnded = false, transparency = false;
    while (true) {
        // A chunk takes 12 bytes besides its body: length, type and CRC, 4 each. pos never passes
        // size, so the subtraction cannot wrap.
        if (size - pos < 12) return false;  // no IEND
        const std::uint32_t length = be32(data + pos);
        const unsigned char* type = data + pos + 4;
        // The length is compared with what remains rather than added to pos, so a huge value
        // cannot overflow the sum. This must precede reading the CRC, which lies behind the body.
        if (length > size - pos - 12 || !validType(type)) return false;
        const unsigned char* body = type + 4;
        const std::uint32_t crc = be32(body + length);
        // The CRC covers the type and the body but not the length field, hence the 4 extra bytes.
        if (libdeflate_crc32(0, type, std::size_t{length} + 4) != crc) return false;
        pos += std::size_t{length} + 12;
        if (!header) {
            if (!is(type, "IHDR") || !readHeader(body, length, out.h)) return false;
            header = true;
            continue;
        }
        if (sawIdat && !is(type, "IDAT")) idatEnded = true;
        if (is(type, "IEND")) break;
        if (is(type, "IDAT")) {
            if (idatEnded) return false;  // image data split by another chunk
            sawIdat = true;
            out.idat.insert(out.idat.end(), body, body + length);
        } else if (is(type, "PLTE")) {
            // At most 256 entries of 3 bytes fit, which is the 768. The palette must come once and
            // before the image data.
            if (sawIdat || out.paletteSize != 0 || length % 3 != 0 || length == 0 || length > 768) return false;
            out.paletteSize = length / 3;
            for (std::size_t i = 0; i < out.paletteSize; ++i)
                out.palette[i] = 0xFF000000u | (std::uint32_t{body[3 * i]} << 16) |
                                 (std::uint32_t{body[3 * i + 1]} << 8) | body[3 * i + 2];
        } else if (is(type, "tRNS")) {
            // A palette's alphas only: a transparent colour key is libpng's to expand.
            if (out.h.colour != 3 || sawIdat || transparency || out.paletteSize == 0 || length > out.paletteSize)
                return false;
            transparency = true;
            // The list may be shorter than the palette, and the remaining colours keep the opaque
            // alpha set by PLTE: 2 alphas for 16 colours leave 14 opaque.
            for (std::uint32_t i = 0; i < length; ++i)
                out.palette[i] = (out.palette[i] & 0x00FFFFFFu) | (std::uint32_t{body[i]} << 24);
        } else if ((type[0] & 0x20) == 0) {
            return false;  // a critical chunk this does not know
        }
        // Other ancillary chunks (gamma, text, times) change no pixel here, as with libpng.
    }
    return sawIdat && (out.h.colour != 3 || out.paletteSize != 0);
}

// Picks the neighbour closest to a + b - c. With a = 10, b = 20, c = 12 the estimate is 18, the
// distances are 8, 2 and 6, and b wins. Ties must resolve in the order a, b, c, as the encoder
// did, or the pixels differ.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

/// Undoes the row's filter in place; `prior` is the row above, unfiltered (zeros for the first).
bool unfilter(int filter, unsigned char* row, const unsigned char* prior, std::size_t n, int bpp) {
    // Filters work on bytes, looking back one whole pixel to the same channel.
    const std::size_t step = static_cast<std::size_t>(bpp);
    switch (filter) {
        case 0:
            return true;
        case 1:
            // The first pixel has no left neighbour and stays as it is. Going forward matters:
            // row[i - step] must already be restored.
            for (std::size_t i = step; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - step]);
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= step ? row[i - step] : 0;
                // The sum is taken as int, so 200 and 100 average to 150 instead of wrapping at
                // 256 first. The final cast does wrap, as PNG filters add modulo 256.
                row[i] = static_cast<unsigned char>(row[i] + ((left + prior[i]) >> 1));
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= step ? row[i - step] : 0, upLeft = i >= step ? prior[i - step] : 0;
                row[i] = static_cast<unsigned char>(row[i] + paeth(left, prior[i], upLeft));
            }
            return true;
        default:
            return false;
    }
}

/// One unfiltered row as ARGB8888; false for a palette index past the palette.
bool toArgb(const Parsed& p, const unsigned char* row, std::uint32_t* out) {
    const std::uint32_t w = p.h.width;
    switch (p.h.colour) {
        case 0:
            // Multiplying by 0x010101 copies the grey into red, green and blue: 0x7F becomes
            // 0x7F7F7F.
            for (std::uint32_t x = 0; x < w; ++x) out[x] = 0xFF000000u | (0x010101u * row[x]);
            return true;
        case 2:
            for (std::uint32_t x = 0; x < w; ++x, row += 3)
                out[x] = 0xFF000000u | (std::uint32_t{row[0]} << 16) | (std::uint32_t{row[1]} << 8) | row[2];
            return true;
        case 3:
            for (std::uint32_t x = 0; x < w; ++x) {
                if (row[x] >= p.paletteSize) return false;
                out[x] = p.palette[row[x]];
            }
            return true;
        case 4:
            for (std::uint32_t x = 0; x < w; ++x, row += 2)
                out[x] = (std::uint32_t{row[1]} << 24) | (0x010101u * row[0]);
            return true;
        default:  // 6
            for (std::uint32_t x = 0; x < w; ++x, row += 4)
                out[x] = (std::uint32_t{row[3]} << 24) | (std::uint32_t{row[0]} << 16) |
                         (std::uint32_t{row[1]} << 8) | row[2];
            return true;
    }
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

SDL_Surface* decodeCommon(const unsigned char* data, std::size_t size) {
    Parsed p;
    if (!data || !parse(data, size, p)) return nullptr;
    const std::size_t rowBytes = std::size_t{p.h.width} * static_cast<std::size_t>(p.h.channels);
    // Each row is preceded by one filter byte. A 640 x 88 RGBA picture takes 88 * (2560 + 1) =
    // 225368 bytes.
    const std::size_t unpacked = std::size_t{p.h.height} * (rowBytes + 1);
    if (unpacked > kMaxUnpacked) return nullptr;

    std::vector<unsigned char> raw(unpacked);
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return nullptr;
    std::size_t got = 0;
    // The buffer has exactly the expected size, so a longer stream fails for lack of space, and
    // the check of got catches a shorter one.
    if (libdeflate_zlib_decompress(inflater.get(), p.idat.data(), p.idat.size(), raw.data(), unpacked, &got) !=
            LIBDEFLATE_SUCCESS ||
        got != unpacked)
        return nullptr;

    std::unique_ptr<SDL_Surface, SurfaceFree> out(SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(p.h.width), static_cast<int>(p.h.height), 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    // The first row has nothing above it, and the format treats that as zeros, so no filter needs
    // a special case.
    const std::vector<unsigned char> zeros(rowBytes, 0);
    const unsigned char* prior = zeros.data();
    for (std::uint32_t y = 0; y < p.h.height; ++y) {
        unsigned char* line = raw.data() + std::size_t{y} * (rowBytes + 1);
        unsigned char* row = line + 1;
        if (!unfilter(line[0], row, prior, rowBytes, p.h.channels)) return nullptr;
        // Surface rows are found by pitch, which may exceed the width in bytes.
        auto* argb = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * out->pitch);
        if (!toArgb(p, row, argb)) return nullptr;
        // The row stays in raw as unfiltered file bytes, since toArgb writes elsewhere, and the
        // next row's filter needs it in that form.
        prior = row;
    }
    return out.release();
}

}  // namespace oxyra::png
