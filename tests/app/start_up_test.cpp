// Start-up refuses folders it cannot use: one line naming the folder and the
// reason, and exit code 2. Run on the real binary, under a watchdog, so that a
// start-up that hangs fails the test.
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

}  // namespace
}  // namespace oxyra::testing
