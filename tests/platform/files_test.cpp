// Whole-file writes are atomic: a failed write leaves the old file as it was
// and no temporary file behind. JSON reading gives nothing for bad input.
#include "platform/system/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

namespace fs = std::filesystem;
using ptest::LogCapture;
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

// Copying or writing a value recurses once a level: a file of "[" alone must
// not reach the code that would overflow the stack on it.
TEST(Files, ReadJsonRefusesDocumentsNestedPastTheLimit) {
    ScratchDir d;
    const std::size_t limit = files::kJsonDepthLimit;
    const auto nest = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    struct Case {
        std::string text;
        bool valid;
        bool tooDeep = false;  // refused for its depth, with a log line
    };
    for (const Case& c :
         {Case{nest(limit), true}, Case{nest(limit + 1), false, true}, Case{nest(300000), false, true},
          Case{"{\"a\": " + nest(limit - 1) + "}", true}, Case{"{\"a\": " + nest(limit) + "}", false, true},
          Case{"[\"" + std::string(1000, '[') + "\\\"[\"]", true},  // brackets in a text
          Case{nest(limit) + nest(limit) + "[]", false}}) {         // not one document
        SCOPED_TRACE(c.text.substr(0, 80));
        LogCapture log;
        files::writeWhole(d / "v.json", c.text);
        EXPECT_EQ(files::readJson(d / "v.json").has_value(), c.valid);
        EXPECT_EQ(files::isJson(c.text), c.valid);
        EXPECT_EQ(files::parseJson(c.text).has_value(), c.valid);
        EXPECT_EQ(log.contains("nested deeper than 64 levels"), c.tooDeep);
    }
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

TEST(Files, ReadsAreCappedAndNeverBlockOnDevicesOrPipes) {
    ScratchDir d;
    std::ofstream(d / "ten", std::ios::binary) << "0123456789";
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);  // no writer: opening it to read would block
    fs::create_directory(d / "folder");
    struct Case {
        fs::path file;
        std::size_t limit;
        bool reads;
        const char* why;  // the reason given, and logged unless the file is just missing
    };
    for (const Case& c : {Case{d / "ten", 10, true, ""}, Case{d / "ten", 9, false, "larger than 9 bytes"},
                          Case{d / "fifo", 1024, false, "not a regular file"},
                          Case{"/dev/zero", files::kScriptLimit, false, "not a regular file"},
                          Case{d / "folder", 1024, false, "not a regular file"},
                          Case{d / "missing", 1024, false, "no such file"}}) {
        LogCapture log;
        std::string why;
        const auto text = files::readWhole(c.file, c.limit, &why);
        EXPECT_EQ(text.has_value(), c.reads) << c.file;
        if (c.reads) continue;
        EXPECT_EQ(why, c.why) << c.file;
        EXPECT_EQ(log.contains("Not reading " + c.file.string() + ": " + c.why), why != "no such file")
            << c.file;
    }
    // The caps themselves: a JSON file one byte over reads as no value.
    std::ofstream(d / "big.json", std::ios::binary) << "{}" << std::string(files::kSavedFileLimit - 2, ' ');
    EXPECT_TRUE(files::readJson(d / "big.json", files::kSavedFileLimit));
    std::ofstream(d / "big.json", std::ios::app) << ' ';
    EXPECT_FALSE(files::readJson(d / "big.json", files::kSavedFileLimit));
    EXPECT_TRUE(files::readJson(d / "big.json", files::kModuleLimit));
}

TEST(Files, StaleTemporariesOfTheAppsOwnNamingAreRemoved) {
    for (const char* name : {"settings.json.tmp-12-0", "a.tmp-1-4294967295", "x.tmp-1-2.tmp-3-4"})
        EXPECT_TRUE(files::isTemporaryName(name)) << name;
    for (const char* name : {"notes.tmp", "settings.json.tmp-x.bak", "settings.json.tmp-12-3.bak", ".tmp-1-2",
                             "settings.json.tmp-12", "settings.json.tmp--3", "s.tmp-12345678901-0",
                             "s.tmp-1-2-3", "s.tmp-+1-2", "settings.json"})
        EXPECT_FALSE(files::isTemporaryName(name)) << name;

    ScratchDir d;
    // A process that has ended, and one still running that may be saving now.
    const pid_t child = ::fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child), alive = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());  // an earlier run that had this pid
    const std::vector<std::string> stale = {"settings.json.tmp-" + dead + "-0",
                                            "scores.json.tmp-" + own + "-7"};
    const std::vector<std::string> kept = {"notes.tmp", "settings.json", "settings.json.tmp-x.bak",
                                           "settings.json.tmp-" + dead + "-0.bak",
                                           "scores.json.tmp-" + alive + "-0"};
    for (const auto& n : stale) std::ofstream(d / n) << "{\"half";
    for (const auto& n : kept) std::ofstream(d / n) << "{}";
    // Only regular files go: not a folder, nor a link (or what it points to).
    fs::create_directory(d / ("folder.tmp-" + dead + "-1"));
    fs::create_symlink(d / "settings.json", d / ("link.tmp-" + dead + "-2"));
    // Subfolders only when asked for, and not through a link to a folder.
    const std::string deep = "deep.json.tmp-" + dead + "-5";
    fs::create_directory(d / "sub");
    std::ofstream(d / "sub" / deep) << "{";
    ScratchDir outside;
    std::ofstream(outside / deep) << "{";
    fs::create_directory_symlink(outside.path(), d / "sub" / "elsewhere");

    std::vector<std::string> removed;
    files::removeStaleTemporaries(d.path(), [&](const std::string& n) { removed.push_back(n); });
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{stale[1], stale[0]}));
    std::vector<std::string> left = kept;
    left.push_back("folder.tmp-" + dead + "-1");
    left.push_back("link.tmp-" + dead + "-2");
    left.push_back("sub");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(namesIn(d.path()), left);
    EXPECT_TRUE(fs::exists(d / "sub" / deep));
    files::removeStaleTemporaries(d / "missing", nullptr);  // no folder: nothing happens

    removed.clear();
    files::removeStaleFiles(d.path(), files::temporaryOwner, true,
                            [&](const std::string& n) { removed.push_back(n); });
    EXPECT_EQ(removed, std::vector<std::string>{deep});
    EXPECT_EQ(namesIn(d / "sub"), (std::vector<std::string>{"elsewhere"}));
    EXPECT_TRUE(fs::exists(outside / deep));
}

}  // namespace
}  // namespace oxyra
