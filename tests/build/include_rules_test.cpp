// The layering of the source tree, read from its #include lines:
//   app/  ->  appdata/, etc/  ->  the scene-facing platform
//   app/  ->  platform/backend/  ->  platform/runtime/  ->  the scene-facing platform
// Scenes and app modules never reach SDL, Box2D, curl, the runtime or a
// backend, not even through another header; the platform never reaches the
// app; only the backends draw; and no header includes itself round a cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#ifndef OXYRA_SOURCE_DIR
#error "OXYRA_SOURCE_DIR must name the source tree"
#endif

namespace {

namespace fs = std::filesystem;

struct Includes {
    std::vector<std::string> local;   // "platform/display/node.hpp", relative to src/
    std::vector<std::string> system;  // <SDL.h>
};

/// Every file under src/ with its include lines.
std::map<std::string, Includes> readTree() {
    const fs::path src = fs::path(OXYRA_SOURCE_DIR) / "src";
    const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::map<std::string, Includes> tree;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".hpp" && ext != ".cpp")) continue;
        Includes inc;
        std::ifstream in(e.path());
        std::string l;
        std::smatch m;
        while (std::getline(in, l))
            if (std::regex_search(l, m, line)) (m[1] == "<" ? inc.system : inc.local).push_back(m[2]);
        tree[fs::relative(e.path(), src).generic_string()] = std::move(inc);
    }
    return tree;
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

/// The library headers a file may not reach, directly or through other headers.
bool isHiddenLibrary(const std::string& sys) {
    return startsWith(sys, "SDL") || startsWith(sys, "box2d/") || startsWith(sys, "curl/") ||
           startsWith(sys, "unicode/");
}

/// The files `file` reaches through its includes, and the system headers among them.
void reach(const std::map<std::string, Includes>& tree, const std::string& file, std::set<std::string>& files,
           std::set<std::string>& system) {
    auto it = tree.find(file);
    if (it == tree.end()) return;
    for (const auto& s : it->second.system) system.insert(s);
    for (const auto& l : it->second.local)
        if (files.insert(l).second) reach(tree, l, files, system);
}

class IncludeRules : public ::testing::Test {
protected:
    std::map<std::string, Includes> tree = readTree();
};

TEST_F(IncludeRules, AppDataReachesOnlyTheSceneFacingPlatform) {
    ASSERT_GT(tree.size(), 50u);
    std::size_t checked = 0;
    for (const auto& [file, inc] : tree) {
        if (!startsWith(file, "appdata/") && !startsWith(file, "etc/")) continue;
        ++checked;
        std::set<std::string> files, system;
        reach(tree, file, files, system);
        for (const auto& f : files) {
            EXPECT_FALSE(startsWith(f, "platform/backend/") || startsWith(f, "platform/runtime/") ||
                         startsWith(f, "app/") || f == "platform/text/text_renderer.hpp")
                << file << " reaches " << f;
        }
        for (const auto& s : system) EXPECT_FALSE(isHiddenLibrary(s)) << file << " reaches <" << s << ">";
    }
    EXPECT_GT(checked, 10u);
}

TEST_F(IncludeRules, ThePlatformNeverReachesTheApp) {
    for (const auto& [file, inc] : tree) {
        if (!startsWith(file, "platform/")) continue;
        for (const auto& l : inc.local)
            EXPECT_TRUE(startsWith(l, "platform/")) << file << " includes " << l;
    }
}

TEST_F(IncludeRules, OnlyBackendsDrawAndOnlyStartUpPicksABackend) {
    for (const auto& [file, inc] : tree) {
        const bool backend = startsWith(file, "platform/backend/");
        for (const auto& l : inc.local) {
            if (startsWith(l, "platform/backend/")) {
                EXPECT_TRUE(backend || startsWith(file, "app/")) << file << " includes " << l;
            }
        }
        for (const auto& s : inc.system) {
            if (s == "SDL_image.h") {
                EXPECT_TRUE(backend) << file << " includes <" << s << ">";
            }
        }
    }
}

TEST_F(IncludeRules, NoIncludeCycle) {
    // Depth-first search; a grey file met again closes a cycle.
    std::map<std::string, int> colour;  // 0 white, 1 grey, 2 black
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& f) {
        colour[f] = 1;
        path.push_back(f);
        for (const auto& l : tree[f].local) {
            if (!tree.count(l)) continue;
            if (colour[l] == 1) {
                std::string cycle;
                for (auto it = std::find(path.begin(), path.end(), l); it != path.end(); ++it) cycle += *it + " -> ";
                ADD_FAILURE() << "include cycle: " << cycle << l;
            } else if (colour[l] == 0) {
                visit(l);
            }
        }
        path.pop_back();
        colour[f] = 2;
    };
    for (const auto& [file, inc] : tree)
        if (colour[file] == 0) visit(file);
}

}  // namespace
