#pragma once
// The picture manifest (art/manifest.json) as the picture checks read it, and
// the preamble of every "draws only built pictures" test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/system/files.hpp"

namespace oxyra::testing {

#ifdef OXYRA_HAVE_ART
inline constexpr bool kArtBuilt = true;
#else
inline constexpr bool kArtBuilt = false;
#endif

/// Content size of every output path of the manifest, by the device class that draws it.
inline std::map<std::string, std::map<std::string, std::pair<float, float>>> manifestSizes() {
    std::map<std::string, std::map<std::string, std::pair<float, float>>> out;
    auto m = files::readJson(std::filesystem::path(OXYRA_ART_DIR) / "manifest.json");
    if (!m) return out;
    for (const auto& pic : (*m)["pictures"])
        for (const auto& o : pic["outputs"])
            for (const auto& [cls, size] : o["size"].items())
                out[cls][o["path"].get<std::string>()] = {size[0].get<float>(), size[1].get<float>()};
    return out;
}

/// Every output path of the manifest, by the device class that draws it.
inline std::map<std::string, std::set<std::string>> manifestPaths() {
    std::map<std::string, std::set<std::string>> out;
    for (const auto& [cls, sizes] : manifestSizes())
        for (const auto& entry : sizes) out[cls].insert(entry.first);
    return out;
}

}  // namespace oxyra::testing

/// Skips the test in a build without pictures; otherwise loads `load` (a manifest
/// or the built outputs) into `var` and fails the test when it holds nothing.
#define OXYRA_LOAD_BUILT_ART(var, load)                                               \
    if (!::oxyra::testing::kArtBuilt) GTEST_SKIP() << "pictures not built in this configuration"; \
    const auto var = (load);                                                          \
    ASSERT_FALSE(var.empty()) << "the built pictures' list is empty"
