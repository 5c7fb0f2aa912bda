#pragma once
// The picture manifest (art/manifest.json) as the picture checks read it.
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/system/files.hpp"

namespace oxyra::testing {

/// Every output path of the manifest, by the device class that draws it.
inline std::map<std::string, std::set<std::string>> manifestPaths() {
    std::map<std::string, std::set<std::string>> out;
    auto m = files::readJson(std::filesystem::path(OXYRA_ART_DIR) / "manifest.json");
    if (!m) return out;
    for (const auto& pic : (*m)["pictures"])
        for (const auto& o : pic["outputs"])
            for (const auto& [cls, size] : o["size"].items()) out[cls].insert(o["path"].get<std::string>());
    return out;
}

}  // namespace oxyra::testing
