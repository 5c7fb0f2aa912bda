// `oxyra --headless --script`: the commands, exit codes and screenshots, by
// running the real binary.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/headless.hpp"
#include "app/script.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

struct CliRun {
    int code;
    std::string out, err;
};

CliRun runScript(const TempDir& dir, const std::string& script, const std::string& extra = "") {
    files::writeWhole(dir / "script.txt", script);
    const std::string cmd = std::string(OXYRA_BINARY) + " --headless --script " +
                            (dir / "script.txt").string() + " --documents " + (dir / "docs").string() +
                            " --temp " + (dir / "tmp").string() + " --clock 2024-03-05T10:00:00 " + extra +
                            " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, files::readWhole(dir / "out.txt").value_or(""),
            files::readWhole(dir / "err.txt").value_or("")};
}

TEST(HeadlessCli, ExitCodes) {
    TempDir dir;
    CliRun ok =
        runScript(dir,
                  "# a comment\nwait 1000\nexpect-scene appdata.menus.main_menu\nexpect-text \"Play\"\n"
                  "expect-no-text \"Nothing here\"\nquit\nexpect-text \"never checked\"\n");
    EXPECT_EQ(ok.code, 0) << ok.err;
    CliRun failed = runScript(dir, "wait 1000\n\nexpect-text \"Nothing here\"\n");
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("line 3"), std::string::npos) << failed.err;
    CliRun bad = runScript(dir, "wait 100\nfly 3 4\n");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
    EXPECT_EQ(runScript(dir, "tap 3\n").code, 2);               // missing argument
    EXPECT_EQ(runScript(dir, "expect-text \"open\n").code, 2);  // unterminated text
    EXPECT_EQ(runScript(dir, "key Tab\n").code, 2);
    EXPECT_EQ(runScript(dir, "alert \"OK\"\n").code, 1);  // no alert on screen
    EXPECT_EQ(runScript(dir, "wait 1000\ntap \"No such\"\n").code, 1);
}

TEST(HeadlessCli, DebugLogAndScreenshotAtDevicePixels) {
    TempDir dir;
    const auto shot = (dir / "menu.png").string();
    CliRun r = runScript(dir, "wait 1200\nscreenshot \"" + shot + "\"\ndump\n",
                         "--debug --device-model iPad --pixels 768x1024");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Running app as ipad"), std::string::npos);
    EXPECT_NE(r.out.find("text \"Play\""), std::string::npos);  // the dump
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 768);
    EXPECT_EQ(s->h, 1024);
    SDL_FreeSurface(s);
    // Without --debug nothing is logged.
    CliRun quiet = runScript(dir, "wait 100\n");
    EXPECT_EQ(quiet.out.find("Running app as"), std::string::npos);
}

TEST(HeadlessScript, ParsesQuotesAndComments) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    ASSERT_TRUE(parseScript("tap \"Say \\\"hi\\\"\"  # trailing\n drag 1 2 3 4 100\ntilt -45.5\n", cmds, err))
        << err;
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].name, "tap-text");
    EXPECT_EQ(cmds[0].args[0], "Say \"hi\"");
    EXPECT_EQ(cmds[1].args.size(), 5u);
    EXPECT_EQ(cmds[2].line, 3);
    EXPECT_FALSE(parseScript("wait soon\n", cmds, err));
    EXPECT_NE(err.find("line 1"), std::string::npos);
}

}  // namespace
}  // namespace oxyra::testing

namespace oxyra::testing {
namespace {

// The example scripts a maintainer runs by hand stay runnable.
TEST(HeadlessCli, ExampleScriptsRunThrough) {
    for (const char* name : {"first_launch.txt", "language_german.txt", "settings_back.txt"}) {
        TempDir dir;
        auto text = files::readWhole(std::filesystem::path(OXYRA_SOURCE_DIR) / "tests/scripts" / name);
        ASSERT_TRUE(text) << name;
        CliRun r = runScript(dir, *text);
        EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    }
}

}  // namespace
}  // namespace oxyra::testing
