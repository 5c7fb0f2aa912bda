#pragma once
// Boots the real app headless with temporary folders, a pinned clock and a
// device profile, and records its debug log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "platform/backend/draw/canvas.hpp"
#include "platform/system/files.hpp"
#include "support/temp_dir.hpp"

namespace oxyra::testing {

struct Device {
    std::string model = "iPhone";
    int width = 640, height = 1136;
};

inline const Device kIphone{"iPhone", 640, 960};
inline const Device kIphone5{"iPhone", 640, 1136};
inline const Device kIpad{"iPad", 768, 1024};

/// How the documents folder starts: with the terms of use seen (the harness
/// writes terms.json when it is missing, so that no prompt covers the menu),
/// or as the app finds it (a fresh folder is a first launch, with the prompt).
enum class Terms { Seen, AsFound };

/// The app, headless, with its own documents and temporary folders.
class AppHarness {
    TempDir dir_;  // first: it outlives the app that writes into it

public:
    /// `documents` and `resources` replace the fresh documents folder and the
    /// build's resources when given; `adjust` changes the options last.
    explicit AppHarness(Device device = kIphone5, const std::filesystem::path* documents = nullptr,
                        const std::filesystem::path* resources = nullptr, Terms terms = Terms::Seen,
                        const std::function<void(AppOptions&)>& adjust = {}) {
        AppOptions o;
        o.model = device.model;
        o.pixelWidth = device.width;
        o.pixelHeight = device.height;
        o.paths.resources = resources ? *resources : std::filesystem::path(OXYRA_BUILD_RESOURCE_DIR);
        o.paths.documents = documents ? *documents : dir_ / "documents";
        o.paths.temporary = dir_ / "tmp";
#ifdef OXYRA_DEFAULT_CONTENT_TREE
        // As the app itself without a content host: the course from the built tree, offline.
        if (std::filesystem::is_directory(OXYRA_DEFAULT_CONTENT_TREE "/apps/oxyra"))
            o.contentBase = "file://" OXYRA_DEFAULT_CONTENT_TREE "/apps/oxyra/";
#endif
        std::error_code ec;  // whatever is there (a damaged file, a link) stays as found
        if (terms == Terms::Seen &&
            std::filesystem::symlink_status(o.paths.documents / "terms.json", ec).type() ==
                std::filesystem::file_type::not_found) {
            files::createFolders(o.paths.documents);
            files::writeJson(o.paths.documents / "terms.json", {{"viewed", true}});
        }
        o.debug = true;
        o.pinnedStart = Clock::parseLocal("2024-03-05T10:00:00");
        o.seed = 7;
        o.console = [this](std::string_view l) { log.emplace_back(l); };
        if (adjust) adjust(o);
        driver = std::make_unique<HeadlessDriver>(std::move(o));
    }

    HeadlessDriver& operator*() { return *driver; }
    HeadlessDriver* operator->() { return driver.get(); }
    appdata::AppContext& ctx() { return driver->ctx(); }
    [[nodiscard]] std::filesystem::path documents() const { return driver->app().rt().paths.documents; }

    [[nodiscard]] bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    [[nodiscard]] std::size_t countLogged(const std::string& line) const {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
    }

    std::vector<std::string> log;
    std::unique_ptr<HeadlessDriver> driver;
};

}  // namespace oxyra::testing
