#pragma once
// The app with course catalogues and a content server of its own: the served
// tree of one language (small real PNGs), written once per test program.
#include <chrono>
#include <thread>

#include "appdata/common/header.hpp"
#include "support/app_harness.hpp"
#include "support/course_fixture.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing::course {

inline constexpr const char* kCourseMenu = "appdata.main.course_material.main";
inline constexpr const char* kDownloadScene = "appdata.main.course_material.download";
inline constexpr const char* kMainMenu = "appdata.menus.main_menu";

/// The served tree of the English course, shared by the tests of one run.
inline const std::filesystem::path& servedTree() {
    static TempDir dir;
    static const bool written = [] {
        writeServedTree(dir.path(), "english");
        return true;
    }();
    (void)written;
    return dir.path();
}

/// The local names of every English page image in a folder, in catalogue order.
inline std::vector<std::string> localNames(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& f : allFiles()) {
        std::string name = "course-material/" + folder + "/english/" + f;
        if (folder == "ipad") name = name.substr(0, name.size() - 4) + "@2x.png";
        out.push_back(name);
    }
    return out;
}

class CourseApp {
public:
    /// `catalogues`: by language; the English one when none are given.
    explicit CourseApp(Device device = kIphone5, Terms terms = Terms::Seen,
                       const std::filesystem::path* documents = nullptr,
                       const std::map<std::string, nlohmann::json>& catalogues = {})
        : resources_(catalogues.empty() ? std::map<std::string, nlohmann::json>{{"english", catalogue("english")}}
                                        : catalogues),
          server(servedTree()),
          app(device, documents, &resources_.path(), terms) {
        app->start();
        app.ctx().app.cdn.baseUrl = server.base();
        app->advance(1000);
    }

    /// Copies a page image (and its variant) from the served tree into the documents folder.
    void store(const std::string& localName) {
        for (const auto& name : {localName, variant(localName)}) {
            std::filesystem::create_directories((app.documents() / name).parent_path());
            std::filesystem::copy_file(servedTree() / "apps/oxyra" / name, app.documents() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    static std::string variant(const std::string& localName) {
        const bool ipad = localName.find("/ipad/") != std::string::npos;
        const std::string stem = localName.substr(0, localName.size() - (ipad ? 7 : 4));
        return stem + (ipad ? "@4x.png" : "@2x.png");
    }

    /// From the main menu into the course-material main menu.
    void openCourseMenu() {
        ASSERT_TRUE(app->tapText("Course Material"));
        app->advance(600);
        ASSERT_EQ(app->scene(), kCourseMenu);
    }
    /// Taps the row showing `label` in the menu on screen.
    void tapRow(const std::string& label) { ASSERT_TRUE(app->tapText(label)) << label; }
    /// The bar's back button.
    void back() { app->tapNode(*app.ctx().globals.navigationBar->backButton()); }
    /// The bar's download button.
    void download() { app->tapNode(*app.ctx().globals.navigationBar->downloadButton()); }

    /// The page images the viewer shows (their local names), top to bottom.
    [[nodiscard]] std::vector<std::string> shownPage() {
        std::vector<std::string> out;
        Scene* viewer = app->rt().scenes.find(kContentScene);
        if (!viewer) return out;
        walk(viewer->view(), [&](const NodePtr& n) {
            if (n->kind() == NodeKind::Image && n->effectivelyVisible() &&
                static_cast<const Image&>(*n).base() == BaseDir::Documents)
                out.push_back(static_cast<const Image&>(*n).path());
        });
        return out;
    }
    [[nodiscard]] std::vector<std::string> logStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : app.log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    /// With downloads not settled: runs frames until `done` or 20 s of real time pass.
    template <class F>
    bool framesUntil(F done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app->frame();
        }
        return true;
    }
    /// Waits (real time, no frames) until the server holds `n` answers back.
    bool serverHolds(int n) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server.waiting() < n)
            if (std::chrono::steady_clock::now() > limit)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

private:
    Resources resources_;

public:
    Server server;
    AppHarness app;
};

/// Files under the folder whose name holds a download's temporary mark.
inline std::vector<std::string> partialFiles(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(folder)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().filename().string().find(".part-") != std::string::npos)
            out.push_back(e.path().string());
    return out;
}

}  // namespace oxyra::testing::course
