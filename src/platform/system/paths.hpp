#pragma once
// The app's three folders. Resources are read-only files shipped with the app;
// documents is the private, writable folder that survives restarts; temporary
// may be emptied by the system at any time.
#include <filesystem>
#include <string>

namespace oxyra {

enum class BaseDir { Resource, Documents, Temporary };

struct Paths {
    std::filesystem::path resources;
    std::filesystem::path documents;
    std::filesystem::path temporary;

    [[nodiscard]] const std::filesystem::path& dir(BaseDir b) const {
        switch (b) {
            case BaseDir::Documents:
                return documents;
            case BaseDir::Temporary:
                return temporary;
            case BaseDir::Resource:
                break;
        }
        return resources;
    }
    /// Resolves a relative name ("images/x.png") in a base folder.
    [[nodiscard]] std::filesystem::path resolve(const std::string& name, BaseDir b) const {
        return dir(b) / name;
    }

    /// XDG defaults: documents in $XDG_DATA_HOME/oxyra (~/.local/share/oxyra),
    /// temporary in $XDG_RUNTIME_DIR or the system temp folder, under oxyra/.
    static Paths xdgDefaults(const std::filesystem::path& resources);
    /// Creates documents and temporary if they are missing; false on failure.
    bool ensureWritableDirs() const;
};

}  // namespace oxyra
