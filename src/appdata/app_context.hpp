#pragma once
// What every scene and app module reaches: the platform services (rt: only
// the scene-facing ones, no drawing and no raw input), the globals, the debug
// log, the game-state store, saved files, data modules and the configuration
// tables. One per run, made at start-up.
#include <string>

#include "appdata/common/debug.hpp"
#include "appdata/common/file_io.hpp"
#include "appdata/common/gamestate.hpp"
#include "appdata/common/globals.hpp"
#include "appdata/common/modules.hpp"
#include "etc/config/app.hpp"
#include "etc/config/settings.hpp"
#include "platform/services.hpp"

namespace oxyra::appdata {

struct AppContext {
    AppContext(Services& runtime, std::function<void(std::string_view)> console)
        : rt(runtime),
          _debug(globals.DEBUGGING, std::move(console)),
          gamestate(_debug),
          file_io(runtime.paths.documents),
          modules(runtime.paths.resources, _debug) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Services& rt;
    Globals globals;
    Debug _debug;  ///< the debug-log module (`_debug`)
    GameState gamestate;
    FileIO file_io;
    Modules modules;
    etc::config::AppConfig app;
    etc::config::SettingsConfig settings;

    void log(std::string_view message) const { _debug.log(message); }
};

}  // namespace oxyra::appdata
