// Whole-file writes are atomic: a failed write leaves the old file as it was
// and no temporary file behind. JSON reading gives nothing for bad input.
#include "platform/system/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

namespace fs = std::filesystem;
using ptest::ScratchDir;

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Files, WriteThenReadRoundTripsAndReplaces) {
    ScratchDir d;
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(files::writeWhole(d / "f.bin", binary));
    EXPECT_EQ(files::readWhole(d / "f.bin"), binary);
    ASSERT_TRUE(files::writeWhole(d / "f.bin", "shorter"));
    EXPECT_EQ(files::readWhole(d / "f.bin"), "shorter");
    ASSERT_TRUE(files::writeWhole(d / "empty", ""));
    EXPECT_EQ(files::readWhole(d / "empty"), "");
    EXPECT_EQ(namesIn(d.path()), (std::vector<std::string>{"empty", "f.bin"}));
    EXPECT_EQ(files::readWhole(d / "missing"), std::nullopt);
    EXPECT_EQ(files::readWhole(d.path()), std::nullopt);  // a folder is no file
}

TEST(Files, FailedWriteLeavesTheOldContentAndNoTemporaryFile) {
    ScratchDir d;
    const fs::path target = d / "state.json";
    ASSERT_TRUE(files::writeWhole(target, "old and good"));

    // The disk fills up half-way through (a file size limit makes write fail).
    {
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool ok = files::writeWhole(target, std::string(100000, 'x'));
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(files::readWhole(target), "old and good");
    EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"state.json"});

    // A folder that does not exist.
    EXPECT_FALSE(files::writeWhole(d / "nowhere" / "x.json", "{}"));
    EXPECT_FALSE(fs::exists(d / "nowhere"));

    // A read-only folder (root may write anyway, so only checked for others).
    if (::geteuid() != 0) {
        fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(files::writeWhole(target, "new"));
        fs::permissions(d.path(), fs::perms::owner_all);
        EXPECT_EQ(files::readWhole(target), "old and good");
        EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"state.json"});
    }
}

TEST(Files, ReadJsonGivesNothingForMissingOrInvalidFiles) {
    ScratchDir d;
    struct Case {
        const char* name;
        const char* content;
        bool valid;
    };
    for (Case c :
         {Case{"ok.json", R"({"a": [1, 2], "b": "ü"})", true}, Case{"cut.json", R"({"a": [1, 2)", false},
          Case{"empty.json", "", false}, Case{"text.json", "hello", false},
          Case{"trailing.json", "{} {}", false}, Case{"scalar.json", "3", true}}) {
        std::ofstream(d / c.name, std::ios::binary) << c.content;
        EXPECT_EQ(files::readJson(d / c.name).has_value(), c.valid) << c.name;
    }
    EXPECT_EQ((*files::readJson(d / "ok.json"))["b"], "ü");
    EXPECT_FALSE(files::readJson(d / "missing.json"));
}

TEST(Files, WriteJsonSurvivesInvalidUtf8AndCreateFoldersNests) {
    ScratchDir d;
    ASSERT_TRUE(files::createFolders(d / "a" / "b" / "c"));
    EXPECT_TRUE(files::createFolders(d / "a" / "b" / "c"));  // exists already: fine
    nlohmann::json v = {{"name", std::string("bad \xc3 byte")}, {"n", 3}};
    ASSERT_TRUE(files::writeJson(d / "a" / "b" / "c" / "v.json", v));
    auto back = files::readJson(d / "a" / "b" / "c" / "v.json");
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["n"], 3);
    std::ofstream(d / "plain") << "x";
    EXPECT_FALSE(files::createFolders(d / "plain" / "sub"));  // a file is in the way
}

}  // namespace
}  // namespace oxyra
