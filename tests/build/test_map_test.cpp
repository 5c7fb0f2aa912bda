// A reader looking for the test of src/x/y.cpp finds a y_test.cpp under
// tests/, or a line in tests/README.md that names src/x/y.cpp (as x/y.cpp,
// in backticks) and says where it is tested.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#ifndef OXYRA_SOURCE_DIR
#error "OXYRA_SOURCE_DIR must name the source tree"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kTop(OXYRA_SOURCE_DIR);

/// The file names of every y_test.cpp under tests/, without "_test.cpp".
std::set<std::string> namedTests() {
    std::set<std::string> out;
    const std::string suffix = "_test.cpp";
    for (const auto& e : fs::recursive_directory_iterator(kTop / "tests")) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.size() > suffix.size() && name.ends_with(suffix))
            out.insert(name.substr(0, name.size() - suffix.size()));
    }
    return out;
}

/// Every `...` span of tests/README.md.
std::set<std::string> quotedInReadme() {
    std::ifstream in(kTop / "tests" / "README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::set<std::string> out;
    for (std::size_t a = s.find('`'); a != std::string::npos; a = s.find('`', a + 1)) {
        const std::size_t b = s.find('`', a + 1);
        if (b == std::string::npos) break;
        out.insert(s.substr(a + 1, b - a - 1));
        a = b;
    }
    return out;
}

TEST(TestMap, EverySourceFileHasATestOrALine) {
    const auto tests = namedTests();
    const auto listed = quotedInReadme();
    ASSERT_FALSE(listed.empty()) << "tests/README.md is missing or names nothing";
    const fs::path src = kTop / "src";
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
        const std::string rel = fs::relative(e.path(), src).generic_string();
        EXPECT_TRUE(tests.count(e.path().stem().string()) || listed.count(rel))
            << "src/" << rel << " has no " << e.path().stem().string()
            << "_test.cpp and no line in tests/README.md";
    }
}

}  // namespace
