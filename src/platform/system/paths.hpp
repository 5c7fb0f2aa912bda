#pragma once
// The app's three folders. Resources are read-only files shipped with the app;
// documents is the private, writable folder that survives restarts; temporary
// may be emptied by the system at any time.
#include <filesystem>
#include <optional>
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

    // The XDG defaults. Each is looked up only when asked for, so that a
    // broken environment (HOME unset, a TMPDIR that is no folder) does not
    // matter to a run that names its own folders. Empty, with `why` saying
    // what is missing, when there is none.
    /// $XDG_DATA_HOME/oxyra, else ~/.local/share/oxyra, else oxyra in the system temp folder.
    static std::filesystem::path defaultDocuments(std::string& why);
    /// $XDG_RUNTIME_DIR/oxyra, else oxyra in the system temp folder.
    static std::filesystem::path defaultTemporary(std::string& why);

    /// Creates documents and temporary if they are missing and checks that all
    /// three folders can be used (resources read, the others written). The
    /// first that cannot, as one line naming the folder and the reason.
    /// `withResources` false: the resources arrive later (the browser's packs).
    [[nodiscard]] std::optional<std::string> prepare(bool withResources = true) const;
    /// Creates documents and temporary if they are missing; false on failure.
    bool ensureWritableDirs() const;
};

}  // namespace oxyra
