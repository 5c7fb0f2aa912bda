/*
 * Keeps only a weak pointer to the FreeType library, so its holders decide its lifetime and a
 * later call starts it anew.
 */
#include "platform/text/freetype_library.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace oxyra {

FreeTypePtr sharedFreeType() {
    static std::weak_ptr<FT_LibraryRec_> shared;
    if (FreeTypePtr lib = shared.lock()) return lib;
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return nullptr;
    FreeTypePtr lib(raw, [](FT_Library l) { FT_Done_FreeType(l); });
    shared = lib;
    return lib;
}

}  // namespace oxyra
