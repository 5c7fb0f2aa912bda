#include "platform/backend/web/browser_page.hpp"

#include <emscripten.h>

#include "platform/system/files.hpp"

// clang-format off
// One copy of the in-memory store back to IndexedDB at a time.
EM_JS(void, oxyra_store_sync, (), {
    var s = Module.oxyraStore || (Module.oxyraStore = { busy: false, again: false });
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, function(err) {
        if (err) console.warn("oxyra: saving to the browser store failed", err);
        s.busy = false;
        if (s.again) { s.again = false; _oxyra_web_store_again(); }
    });
});
// clang-format on

namespace oxyra::web {

void persistSavedFiles() {
    files::setWriteObserver([](const std::filesystem::path&) { oxyra_store_sync(); });
}

}  // namespace oxyra::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void oxyra_web_store_again() { oxyra_store_sync(); }
}
