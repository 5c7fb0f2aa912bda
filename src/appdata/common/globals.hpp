#pragma once
// The globals that start-up sets and every scene reads. C++ reserves names
// that begin with an underscore and a capital letter, so the globals `_DEVICE`,
// `_W`, `_LANGUAGE`, ... live here without the underscore: globals.DEVICE,
// globals.W, globals.LANGUAGE, and so on.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace oxyra::appdata {

namespace header {
class NavigationBar;
}

struct Globals {
    bool DEBUGGING = false;  ///< the debug switch; off in release builds
    std::string DEVICE;      ///< "iphone", "iphone5" or "ipad"
    float W = 0, H = 0;      ///< the content area
    float halfW = 0, halfH = 0;
    bool hasLoaded = false;  ///< the main menu has added the footer
    bool updated = false;    ///< a new build of the app since the last start: the footer says so
    std::string LANGUAGE = "english";
    std::shared_ptr<const nlohmann::json> TRANSLATIONS;  ///< the translation table module
    std::shared_ptr<header::NavigationBar> navigationBar;
};

}  // namespace oxyra::appdata
