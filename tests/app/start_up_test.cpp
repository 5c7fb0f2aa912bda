// Start-up refuses folders and settings it cannot use: one line naming the
// folder or the settings file and the reason, and exit code 2. Run on the
// real binary, under a watchdog, so that a start-up that hangs fails the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/system/files.hpp"
#include "support/temp_dir.hpp"

namespace oxyra::testing {
namespace {

struct Outcome {
    int code;
    std::string err;
};

/// `env ENV oxyra ARGS` with a script that quits at once; config files of the
/// machine are kept out. A run still going after a minute is killed (code 124
/// or 137), far past the second a start-up takes.
Outcome runOxyra(const TempDir& dir, const std::string& env, const std::string& args) {
    files::writeWhole(dir / "script.txt", "wait 100\nquit\n");
    const std::string cmd = "env XDG_CONFIG_HOME=" + (dir / "no-config").string() + " env " + env +
                            " timeout -k 5 60 " + OXYRA_BINARY + " --headless --script " +
                            (dir / "script.txt").string() + " " + args + " >/dev/null 2>" +
                            (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, files::readWhole(dir / "err.txt").value_or("")};
}

/// Exit code 2 and exactly one line on standard error, holding `named`.
void expectRefused(const Outcome& r, const std::string& named, const std::string& label) {
    EXPECT_EQ(r.code, 2) << label << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << label << ": not one line: " << r.err;
    EXPECT_NE(r.err.find("oxyra: "), std::string::npos) << label << ": " << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << label << ": " << r.err;
}

struct Case {
    std::string label, env, args, named, reason;
};

// The failures a name alone makes, which hold for root too: a name longer than
// the system takes, a loop of links, a path through a regular file.
TEST(StartUp, FoldersThatCannotBeUsedAreRefusedByName) {
    TempDir dir;
    const std::string d = dir.path().string();
    const std::string longName = d + "/" + std::string(256, 'n');
    std::filesystem::create_symlink(d + "/loop-a", d + "/loop-b");
    std::filesystem::create_symlink(d + "/loop-b", d + "/loop-a");
    files::writeWhole(dir / "plain", "a file\n");
    const std::string own = "--documents " + d + "/docs --temp " + d + "/tmp";
    const std::string noHome = "-u HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR TMPDIR=" + longName;
    for (const Case& c : {
             Case{"long documents", "", "--temp " + d + "/tmp --documents " + longName, longName,
                  "File name too long"},
             Case{"looped documents", "", "--temp " + d + "/tmp --documents " + d + "/loop-a/docs",
                  d + "/loop-a/docs", "Too many levels of symbolic links"},
             Case{"documents through a file", "", "--temp " + d + "/tmp --documents " + d + "/plain/docs",
                  d + "/plain/docs", "Not a directory"},
             Case{"documents a file", "", "--temp " + d + "/tmp --documents " + d + "/plain", d + "/plain",
                  "not a folder"},
             Case{"long temporary", "", "--documents " + d + "/docs --temp " + longName, longName,
                  "File name too long"},
             Case{"looped temporary", "", "--documents " + d + "/docs --temp " + d + "/loop-b", d + "/loop-b",
                  "Too many levels of symbolic links"},
             Case{"missing resources", "", own + " --resources " + d + "/none", d + "/none",
                  "No such file or directory"},
             Case{"resources a file", "", own + " --resources " + d + "/plain", d + "/plain", "not a folder"},
             Case{"long XDG_DATA_HOME", "XDG_DATA_HOME=" + longName, "--temp " + d + "/tmp",
                  longName + "/oxyra", "File name too long"},
             Case{"looped XDG_DATA_HOME", "XDG_DATA_HOME=" + d + "/loop-a", "--temp " + d + "/tmp",
                  d + "/loop-a/oxyra", "Too many levels of symbolic links"},
             Case{"no HOME, bad TMPDIR, default documents", noHome, "--temp " + d + "/tmp", longName,
                  "File name too long"},
             Case{"no HOME, bad TMPDIR, default temporary", noHome, "--documents " + d + "/docs", longName,
                  "File name too long"},
         }) {
        const Outcome r = runOxyra(dir, c.env, c.args);
        expectRefused(r, c.named, c.label);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.label << ": " << r.err;
    }
    // Given both folders, a broken environment is never looked at.
    const Outcome given = runOxyra(dir, noHome, own);
    EXPECT_EQ(given.code, 0) << given.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "docs"));
}

// Root enters any folder, so these can only be made as another user.
TEST(StartUp, FoldersTheUserCannotEnterOrWriteAreRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root enters and writes folders whatever their permissions";
    TempDir dir;
    const std::string d = dir.path().string();
    std::filesystem::create_directories(dir / "shut");
    std::filesystem::create_directories(dir / "read-only");
    ::chmod((dir / "shut").c_str(), 0);
    ::chmod((dir / "read-only").c_str(), 0500);
    for (const Case& c : {
             Case{"documents in a shut folder", "", "--temp " + d + "/tmp --documents " + d + "/shut/docs",
                  d + "/shut/docs", "Permission denied"},
             Case{"XDG_DATA_HOME in a shut folder", "XDG_DATA_HOME=" + d + "/shut", "--temp " + d + "/tmp",
                  d + "/shut/oxyra", "Permission denied"},
             Case{"read-only documents", "", "--temp " + d + "/tmp --documents " + d + "/read-only",
                  d + "/read-only", "Permission denied"},
         }) {
        const Outcome r = runOxyra(dir, c.env, c.args);
        expectRefused(r, c.named, c.label);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.label << ": " << r.err;
    }
}

// Each member of the settings file is held to its option's rule, and the file
// is looked at before it is opened: a FIFO or a device must not block start-up.
TEST(StartUp, BadSettingsFilesAndMembersAreRefusedByName) {
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    auto settings = [&](const std::string& name, const std::string& text) {
        files::writeWhole(dir / name, text);
        return d + "/" + name;
    };
    const std::string fifoCa = settings("fifo-ca.json", R"({"caFile": ")" + d + R"(/fifo"})");
    const std::string missingCa = settings("missing-ca.json", R"({"caFile": ")" + d + R"(/none.pem"})");
    const std::string numberCa = settings("number-ca.json", R"({"caFile": 7})");
    const std::string badHost = settings("bad-host.json", R"({"contentHost": "evil.org/x?"})");
    const std::string emptyHost = settings("empty-host.json", R"({"contentHost": ""})");
    const std::string notJson = settings("not-json.json", "{\"contentHost\": ");
    const std::string array = settings("array.json", "[1, 2]");
    const std::string huge = settings("huge.json", std::string(files::kSavedFileLimit + 1, ' ') + "{}");
    std::filesystem::create_directories(dir / "xdg" / "oxyra");
    files::writeWhole(dir / "xdg" / "oxyra" / "config.json", R"({"caFile": ")" + d + R"(/fifo"})");
    const std::string own = "--documents " + d + "/docs --temp " + d + "/tmp";
    for (const Case& c : {
             Case{"FIFO caFile", "", "--config " + fifoCa, fifoCa, "\"caFile\" needs a PEM file that exists"},
             Case{"missing caFile", "", "--config " + missingCa, missingCa, "\"caFile\""},
             Case{"caFile not a text", "", "--config " + numberCa, numberCa, "\"caFile\" needs a text"},
             Case{"FIFO caFile in the default file", "XDG_CONFIG_HOME=" + d + "/xdg", "",
                  d + "/xdg/oxyra/config.json", "\"caFile\""},
             Case{"bad contentHost", "", "--config " + badHost, badHost, "\"contentHost\" needs a host name"},
             Case{"empty contentHost", "", "--config " + emptyHost, emptyHost, "\"contentHost\""},
             Case{"FIFO as the settings file", "", "--config " + d + "/fifo", d + "/fifo",
                  "not a regular file"},
             Case{"device as the settings file", "", "--config /dev/zero", "/dev/zero", "not a regular file"},
             Case{"huge settings file", "", "--config " + huge, huge, "larger than 1 MiB"},
             Case{"settings through a file", "", "--config " + notJson + "/x", notJson + "/x",
                  "Not a directory"},
             Case{"not JSON", "", "--config " + notJson, notJson, "not valid JSON"},
             Case{"not an object", "", "--config " + array, array, "not a JSON object"},
         }) {
        const Outcome r = runOxyra(dir, c.env, own + " " + c.args);
        expectRefused(r, "settings file " + c.named, c.label);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.label << ": " << r.err;
    }
    // No settings file is no settings.
    const Outcome none = runOxyra(dir, "", own + " --config " + d + "/none.json");
    EXPECT_EQ(none.code, 0) << none.err;
}

}  // namespace
}  // namespace oxyra::testing
