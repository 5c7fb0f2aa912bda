#include "platform/backend/web/browser_page.hpp"

#include <emscripten.h>

#include "platform/backend/web/wake.hpp"

// clang-format off
// The page's Module.oxyraPack(name) fetches a pack (once) and gives its bytes.
// Each file is a view of the pack's bytes (canOwn), not a copy of them.
// `first`, `soon` and `later` are names separated by commas. The first ones
// come together; the others one after another, so that on a slow link each
// has the whole of it in its turn, the soon ones before the later ones. The
// rest of the module's code (the page's Module.oxyraLoadCode, when the build
// split it) comes before all of them. Once it and the soon ones are in, the
// page's Module.oxyraReady() is called (the page holds the user's input until
// then).
EM_JS(void, oxyra_packs_load, (const char* root, const char* first, const char* soon, const char* later), {
    var dir = UTF8ToString(root);
    var names = function(list) { var s = UTF8ToString(list); return s ? s.split(",") : []; };
    function unpack(buffer) {
        var view = new DataView(buffer);
        var n = view.getUint32(0, true);
        var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, n)));
        var at = 4 + n;
        for (var i = 0; i < index.length; i++) {
            var name = index[i][0], size = index[i][1];
            if (!(size >= 0) || at + size > buffer.byteLength || name.split("/").indexOf("..") >= 0)
                throw new Error("damaged pack");
            var path = dir + "/" + name;
            FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
            FS.writeFile(path, new Uint8Array(buffer, at, size), { canOwn: true });
            at += size;
        }
    }
    Module.oxyraUnpack = unpack;
    var soonNames = names(soon), laterNames = names(later);
    function ready() { if (Module.oxyraReady) Module.oxyraReady(); }
    function fetchInTurn() {
        // Without the rest of the code no input may reach the app: it would run code not there.
        var codeIn = true;
        var code = Promise.resolve(Module.oxyraLoadCode && Module.oxyraLoadCode()).catch(function(e) {
            codeIn = false;
            if (Module.oxyraFailed) Module.oxyraFailed("The app could not be loaded: " + e.message);
        });
        var chain = code;
        soonNames.concat(laterNames).forEach(function(name, i) {
            var needed = i < soonNames.length;
            chain = chain.then(function() { return Module.oxyraPack(name); })
                .then(function(buffer) {
                    unpack(buffer);
                    _oxyra_web_pack_arrived();
                    if (i === soonNames.length - 1 && codeIn) ready();
                })
                .catch(function(e) {
                    // Without a soon one the next screens cannot open: say so and keep waiting.
                    if (needed && Module.oxyraFailed) Module.oxyraFailed("The app could not be loaded: " + e.message);
                    else console.warn("oxyra: " + name + ": " + e.message);
                });
        });
        if (!soonNames.length) code.then(function() { if (codeIn) ready(); });
    }
    Promise.all(names(first).map(Module.oxyraPack))
        .then(function(packs) {
            packs.forEach(unpack);
            performance.mark("oxyra-packs");
            _oxyra_web_packs_done(1);
            fetchInTurn();
        })
        .catch(function(e) {
            if (Module.oxyraFailed) Module.oxyraFailed("The app could not be loaded: " + e.message);
            _oxyra_web_packs_done(0);
        });
});

// One more pack, asked for by the app after start (a font a name needs).
EM_JS(void, oxyra_pack_fetch, (const char* name), {
    var n = UTF8ToString(name);
    Module.oxyraPack(n).then(function(buffer) {
        Module.oxyraUnpack(buffer);
        _oxyra_web_pack_arrived();
    }).catch(function(e) { console.warn("oxyra: " + n + ": " + e.message); });
});
// clang-format on

namespace oxyra::web {
namespace {

std::function<void(bool)> gPacksDone;
std::function<void()> gPackArrived;

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

}  // namespace

void loadResources(const std::filesystem::path& resources, const ResourcePacks& packs,
                   std::function<void(bool)> started, std::function<void()> arrived) {
    gPacksDone = std::move(started);
    gPackArrived = std::move(arrived);
    oxyra_packs_load(resources.c_str(), joined(packs.first).c_str(), joined(packs.soon).c_str(),
                     joined(packs.later).c_str());
}

void fetchPack(const std::string& name) { oxyra_pack_fetch(name.c_str()); }

}  // namespace oxyra::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void oxyra_web_packs_done(int ok) {
    // Moved out of the global first, so the callback and its captures are released when this
    // returns.
    if (auto done = std::move(oxyra::web::gPacksDone)) done(ok != 0);
}
EMSCRIPTEN_KEEPALIVE void oxyra_web_pack_arrived() {
    if (oxyra::web::gPackArrived) oxyra::web::gPackArrived();
    // After the callback, so that a paused loop steps with the new files already in place.
    oxyra::web::wakeLoop();
}
}
