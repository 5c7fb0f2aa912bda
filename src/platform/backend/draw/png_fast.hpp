#pragma once
// The PNGs the app mostly meets, decoded with libdeflate instead of libpng.
//
// zlib inflates the long runs of the app's pictures (flat colours, gradients)
// a byte at a time: a 640 x 88 bar took 0.4 ms in inflate alone, a tenth of
// the headless start-up to the first frame. libdeflate inflates the same
// stream in a tenth of that, into one buffer, and the rows are unfiltered and
// turned into ARGB8888 here.
//
// Only files that are wholly well formed and of the common kinds are decoded
// here: 8 bits a channel, grey, grey and alpha, RGB, RGBA or a palette (with
// or without alpha), not interlaced, every chunk's CRC right, the image data
// exactly as long as the picture needs. For anything else (other depths,
// interlacing, a transparent colour key, damage of any kind, a picture over
// 64 MB unpacked) this gives null and libpng decodes or refuses the file as
// it always has, so both paths give the same pixels for the same file.
#include <SDL.h>

#include <cstddef>

namespace oxyra::png {

/// The picture in a new ARGB8888 surface with straight alpha (the caller
/// frees it), or null when the file is not one of the kinds above.
SDL_Surface* decodeCommon(const unsigned char* data, std::size_t size);

}  // namespace oxyra::png
