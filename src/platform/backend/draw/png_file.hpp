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
// cut to their high byte, no gamma applied.
#include <SDL.h>

#include <filesystem>
#include <string>

namespace oxyra::png {

/// The picture in a new ARGB8888 surface with straight alpha (the caller frees
/// it), or null with the reason in `error`.
SDL_Surface* load(const std::filesystem::path& file, std::string& error);

/// Writes the surface (any format SDL converts) as an 8-bit RGBA PNG.
bool save(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace oxyra::png
