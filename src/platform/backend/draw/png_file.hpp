#pragma once
// Pictures read from and written to PNG files with libpng itself.
//
// Every picture of the app is a PNG, and libpng is loaded anyway (FreeType
// uses it), while SDL_image would bring the JPEG, TIFF and WebP libraries to
// start-up with it. A file that is not a PNG is handed to SDL_image, loaded
// only then.
//
// The pixels are what SDL_image gives for the same file, converted to
// ARGB8888: palettes, grey and transparent colours expanded, 16-bit channels
// cut to their high byte, no gamma applied. The file is read whole (at most
// 64 MB); the common kinds of PNG are decoded with libdeflate where the build
// has it (png_fast.hpp), the rest with libpng.
#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/system/png_header.hpp"  // kMaxSide

namespace oxyra::png {

/// The picture in a new ARGB8888 surface with straight alpha (the caller frees
/// it), or null with the reason in `error`.
SDL_Surface* load(const std::filesystem::path& file, std::string& error);

enum class Decoder { Any, LibpngOnly };
/// The same for a PNG's bytes in memory. LibpngOnly leaves libdeflate out, so
/// that tests can hold the two decoders to the same pixels.
SDL_Surface* decode(const unsigned char* data, std::size_t size, std::string& error,
                    Decoder decoder = Decoder::Any);

/// Writes the surface (any format SDL converts) as an 8-bit RGBA PNG.
bool save(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace oxyra::png
