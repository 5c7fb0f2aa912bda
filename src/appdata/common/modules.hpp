#pragma once
// Data modules loaded by name and shared read-only: "etc.config.translations"
// is resources/etc/config/translations.json. A module may instead be built by
// code registered under its name (the mini-game scoring table, which
// translates its texts when it loads). unload() makes the next load run afresh.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "appdata/common/debug.hpp"

namespace oxyra::appdata {

class Modules {
public:
    using Builder = std::function<nlohmann::json()>;

    Modules(std::filesystem::path resources, const Debug& debug)
        : resources_(std::move(resources)), debug_(debug) {}

    /// The module's value (null when it has no file, its file is over the
    /// module size cap or not JSON, with a log line). Loaded once; later calls share it. The pointer keeps
    /// the value alive even if the module is unloaded meanwhile.
    std::shared_ptr<const nlohmann::json> load(const std::string& name);
    [[nodiscard]] bool isLoaded(const std::string& name) const { return loaded_.count(name) != 0; }
    /// Forgets a loaded module; returns whether it was loaded.
    bool unload(const std::string& name);
    void registerBuilder(const std::string& name, Builder b) { builders_[name] = std::move(b); }

    /// "etc.config.questions.languages.german" -> <resources>/etc/config/questions/languages/german.json,
    /// or the same path under <resources>/generated/ when the build made it there.
    [[nodiscard]] std::filesystem::path fileOf(const std::string& name) const;

private:
    std::filesystem::path resources_;
    const Debug& debug_;
    std::map<std::string, Builder> builders_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> loaded_;
};

}  // namespace oxyra::appdata
