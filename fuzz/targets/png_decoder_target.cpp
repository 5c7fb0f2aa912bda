// Any bytes as a PNG, decoded by the app's decoder (libdeflate for the common
// kinds, libpng for the rest) and by libpng alone: both must refuse it, or
// give pictures of the same size and pixels. Sanitizers catch any read or
// write out of bounds on the way. Inputs that start with a zero byte get every
// chunk's CRC put right first (the zero is dropped), so that mutations
// reach the image data, the inflater and the row filters instead of stopping
// at a checksum.
#include <SDL.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/backend/draw/png_file.hpp"
#include "targets/targets.hpp"

namespace oxyra::fuzz {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const char*>(a->pixels) + static_cast<std::ptrdiff_t>(y) * a->pitch,
                        static_cast<const char*>(b->pixels) + static_cast<std::ptrdiff_t>(y) * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

/// The bytes with the CRC of every whole chunk after the signature recomputed.
std::string withCrcsFixed(std::string b) {
    auto* u = reinterpret_cast<unsigned char*>(b.data());
    for (std::size_t pos = 8; pos + 12 <= b.size();) {
        const std::uint32_t length = (std::uint32_t{u[pos]} << 24) | (std::uint32_t{u[pos + 1]} << 16) |
                                     (std::uint32_t{u[pos + 2]} << 8) | u[pos + 3];
        if (length > b.size() - pos - 12) break;
        const auto crc = static_cast<std::uint32_t>(crc32(0, u + pos + 4, length + 4));
        unsigned char* at = u + pos + 8 + length;
        at[0] = static_cast<unsigned char>(crc >> 24), at[1] = static_cast<unsigned char>(crc >> 16);
        at[2] = static_cast<unsigned char>(crc >> 8), at[3] = static_cast<unsigned char>(crc);
        pos += std::size_t{length} + 12;
    }
    return b;
}

}  // namespace

int pngDecoder(const std::uint8_t* input, std::size_t size) {
    std::string fixed;
    const std::uint8_t* data = input;
    if (size > 0 && input[0] == 0) {
        fixed = withCrcsFixed(std::string(reinterpret_cast<const char*>(input) + 1, size - 1));
        data = reinterpret_cast<const std::uint8_t*>(fixed.data());
        size = fixed.size();
    }
    std::string why;
    const Surface any(png::decode(data, size, why, png::Decoder::Any));
    const Surface libpng(png::decode(data, size, why, png::Decoder::LibpngOnly));
    check((any == nullptr) == (libpng == nullptr), "both decoders refuse the same files");
    if (any) check(samePixels(any.get(), libpng.get()), "both decoders give the same pixels");
    return 0;
}

}  // namespace oxyra::fuzz
