#include "app/install_layout.hpp"

#include <system_error>

namespace oxyra {
namespace fs = std::filesystem;

namespace {
/// <prefix>/share/oxyra for a program at <prefix>/bin/oxyra, when it holds
/// an installed resource tree; empty otherwise (a build folder, or no
/// /proc to ask).
fs::path installedShare() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.parent_path().filename() != "bin") return {};
    fs::path share = exe.parent_path().parent_path() / "share" / "oxyra";
    return fs::is_directory(share / "resources" / "etc", ec) ? share : fs::path();
}
}  // namespace

fs::path defaultResourceDir() {
    if (fs::path share = installedShare(); !share.empty()) return share / "resources";
    return OXYRA_DEFAULT_RESOURCES;
}

fs::path defaultCourseTree() {
    std::error_code ec;
    if (fs::path share = installedShare(); !share.empty() && fs::is_directory(share / "course" / "apps" / "oxyra", ec))
        return share / "course";
#ifdef OXYRA_DEFAULT_CONTENT_TREE
    if (fs::is_directory(OXYRA_DEFAULT_CONTENT_TREE "/apps/oxyra", ec)) return OXYRA_DEFAULT_CONTENT_TREE;
#endif
    return {};
}

}  // namespace oxyra
