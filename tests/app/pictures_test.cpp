// Every picture the built scenes draw exists in the manifest and in the built
// resource tree, on every device class: no placeholder anywhere.
#include <gtest/gtest.h>

#include <set>

#include "appdata/common/header.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

/// Manifest outputs by device class.
std::map<std::string, std::set<std::string>> manifestPaths() {
    std::map<std::string, std::set<std::string>> out;
    auto m = files::readJson(std::filesystem::path(OXYRA_ART_DIR) / "manifest.json");
    if (!m) return out;
    for (const auto& pic : (*m)["pictures"])
        for (const auto& o : pic["outputs"])
            for (const auto& [cls, size] : o["size"].items()) out[cls].insert(o["path"].get<std::string>());
    return out;
}

TEST(Pictures, ScenesDrawOnlyBuiltPictures) {
#ifndef OXYRA_HAVE_ART
    GTEST_SKIP() << "built with OXYRA_ART=OFF";
#endif
    const auto manifest = manifestPaths();
    ASSERT_FALSE(manifest.empty());
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        AppHarness app(d);
        app->start();
        const std::string cls = app.ctx().globals.DEVICE;
        SCOPED_TRACE(cls);
        // The menu, the language settings, and back: every scene built so far.
        app->advance(2500);
        app->dump();
        auto& bar = *app.ctx().globals.navigationBar;
        app->tapNode(*bar.settingsButton());
        app->advance(600);
        app->dump();
        app->tapNode(*bar.backButton());
        app->advance(600);
        app->dump();
        EXPECT_TRUE(app->canvas().missingImages().empty())
            << "placeholder for " << *app->canvas().missingImages().begin();
        ASSERT_FALSE(app->canvas().requestedImages().empty());
        for (const auto& p : app->canvas().requestedImages())
            EXPECT_TRUE(manifest.at(cls).count(p)) << p << " is not in the manifest for " << cls;
    }
}

}  // namespace
}  // namespace oxyra::testing
