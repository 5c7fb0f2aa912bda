#pragma once
// The FreeType library instance the text renderer and the font catalog share.
//
// One instance for the process while anything holds it: starting FreeType
// (its dozen font drivers) is not free, and the catalog's coverage checks and
// the renderer's fonts would otherwise each start their own. It is freed when
// the last holder lets go, so nothing of it is left at exit. All calls on the
// app's one thread: FreeType's library is not to be shared across threads.
#include <memory>

struct FT_LibraryRec_;

namespace oxyra {

using FreeTypePtr = std::shared_ptr<FT_LibraryRec_>;

/// The shared library, started on first use; null when FreeType cannot start.
FreeTypePtr sharedFreeType();

}  // namespace oxyra
