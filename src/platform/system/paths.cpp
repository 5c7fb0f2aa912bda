/*
 * Picks the data and temporary folders from the XDG environment variables, with fallbacks, and
 * creates them on request.
 */
#include "platform/system/paths.hpp"

#include <cstdlib>
#include <system_error>

namespace oxyra {
namespace fs = std::filesystem;

namespace {
fs::path envPath(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so callers test only for an empty path.
    return (v && *v) ? fs::path(v) : fs::path();
}
}  // namespace

Paths Paths::xdgDefaults(const fs::path& resources) {
    Paths p;
    p.resources = resources;
    fs::path data = envPath("XDG_DATA_HOME");
    if (data.empty()) {
        fs::path home = envPath("HOME");
        // With HOME=/home/a and no XDG_DATA_HOME, documents becomes /home/a/.local/share/oxyra.
        data = home.empty() ? fs::temp_directory_path() : home / ".local" / "share";
    }
    p.documents = data / "oxyra";
    fs::path run = envPath("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (run.empty()) run = fs::temp_directory_path(ec);
    p.temporary = run / "oxyra";
    return p;
}

bool Paths::ensureWritableDirs() const {
    std::error_code ec1, ec2;
    fs::create_directories(documents, ec1);
    fs::create_directories(temporary, ec2);
    // The result rests on this check, not on ec1 or ec2.
    return fs::is_directory(documents) && fs::is_directory(temporary);
}

}  // namespace oxyra
