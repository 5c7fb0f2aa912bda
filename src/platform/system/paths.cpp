#include "platform/system/paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace oxyra {
namespace fs = std::filesystem;

// Every file system call here takes an error code: a folder that cannot be
// looked at (a name too long, a link loop, a parent that cannot be entered)
// is a reason to refuse to start, never an exception out of start-up.

namespace {
fs::path envPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? fs::path(v) : fs::path();
}

/// What the C++ library takes for the system temp folder, for messages: the
/// first of these variables that is set, else /tmp.
std::string systemTempName() {
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (fs::path v = envPath(name); !v.empty()) return v.string();
    return "/tmp";
}

/// The system temp folder, or empty with `why`.
fs::path systemTemp(std::string& why) {
    std::error_code ec;
    fs::path t = fs::temp_directory_path(ec);
    if (ec) {
        why = "the system temp folder " + systemTempName() + " cannot be used: " + ec.message();
        return {};
    }
    return t;
}

/// Why `folder` (made first with `create`) cannot be used as the `role`
/// folder; nothing when it can.
std::optional<std::string> unusable(const char* role, const fs::path& folder, bool create) {
    const std::string name = std::string("cannot use the ") + role + " folder ";
    if (folder.empty()) return name + "\"\": no folder given";
    std::error_code made, ec;
    if (create) fs::create_directories(folder, made);
    const fs::file_status st = fs::status(folder, ec);
    // When making it failed, that says more than "no such file".
    if (ec) return name + folder.string() + ": " + (made ? made : ec).message();
    if (!fs::is_directory(st)) return name + folder.string() + ": not a folder";
    if (::access(folder.c_str(), (create ? W_OK : R_OK) | X_OK) != 0)
        return name + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
}
}  // namespace

fs::path Paths::defaultDocuments(std::string& why) {
    if (fs::path data = envPath("XDG_DATA_HOME"); !data.empty()) return data / "oxyra";
    if (fs::path home = envPath("HOME"); !home.empty()) return home / ".local" / "share" / "oxyra";
    const fs::path t = systemTemp(why);
    if (t.empty()) {
        why = "no documents folder: XDG_DATA_HOME and HOME are not set, and " + why;
        return {};
    }
    return t / "oxyra";
}

fs::path Paths::defaultTemporary(std::string& why) {
    if (fs::path run = envPath("XDG_RUNTIME_DIR"); !run.empty()) return run / "oxyra";
    const fs::path t = systemTemp(why);
    if (t.empty()) {
        why = "no temporary folder: XDG_RUNTIME_DIR is not set, and " + why;
        return {};
    }
    return t / "oxyra";
}

std::optional<std::string> Paths::prepare(bool withResources) const {
    if (withResources)
        if (auto why = unusable("resources", resources, false)) return why;
    if (auto why = unusable("documents", documents, true)) return why;
    return unusable("temporary", temporary, true);
}

bool Paths::ensureWritableDirs() const {
    std::error_code ec;
    fs::create_directories(documents, ec);
    fs::create_directories(temporary, ec);
    return fs::is_directory(documents, ec) && fs::is_directory(temporary, ec);
}

}  // namespace oxyra
