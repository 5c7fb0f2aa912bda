// `oxyra --headless --script`: the commands, exit codes and screenshots, by
// running the real binary.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/headless.hpp"
#include "app/script.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

// The code is the exit status, or -1 when the process did not exit by itself, for example when a
// signal ended it. An output file that cannot be read gives an empty string, so a failure to start
// shows in the code and not as an exception.
struct CliRun {
    int code;
    std::string out, err;
};

/// The binary with its own folders and `args` (shell words, redirections allowed).
CliRun runOxyra(const TempDir& dir, const std::string& args) {
    // The shell splits this line, so the paths must hold no spaces, while a test can pass quoting
    // and redirections in `args`: `--seed ''` arrives as an empty argument, and `--script -
    // </dev/zero` feeds standard input.
    const std::string cmd = std::string(OXYRA_BINARY) + " --documents " + (dir / "docs").string() +
                            " --temp " + (dir / "tmp").string() + " " + args + " >" +
                            (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    // The result is a wait status, not an exit code: on Linux an exit with 2 comes back as 512,
    // hence the macros below.
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, files::readWhole(dir / "out.txt").value_or(""),
            files::readWhole(dir / "err.txt").value_or("")};
}

// Writes the script to a file in `dir` and runs it with a fixed clock. `extra` goes last on the
// command line, so a second `--script` there has to win over the one given here; the
// unreadable-script cases depend on that. Runs that share a `dir` share its documents folder, so
// only the first of them is a first launch.
CliRun runScript(const TempDir& dir, const std::string& script, const std::string& extra = "") {
    files::writeWhole(dir / "script.txt", script);
    return runOxyra(dir, "--headless --script " + (dir / "script.txt").string() +
                             " --clock 2024-03-05T10:00:00 " + extra);
}

// Three outcomes are told apart: 0 for a script that ran through or quit, 1 for a command that was
// well formed but failed while running, and 2 for a line that cannot be parsed.
TEST(HeadlessCli, ExitCodes) {
    TempDir dir;
    // The text after `quit` is nowhere on screen, so the 0 also shows that `quit` stops the script
    // before that expectation is run.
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

TEST(HeadlessCli, BadNumbersAndUnreadableScriptsAreUsageErrors) {
    TempDir dir;
    // Opening a pipe without a writer for reading normally blocks, so the binary must refuse it by
    // its file type; otherwise this test would hang instead of failing.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // One byte past the limit, and all of it line ends: no line holds a bad command, so only the
    // size can be the reason for the refusal.
    files::writeWhole(dir / "huge.txt", std::string(files::kScriptLimit + 1, '\n'));
    // The upper end is 2^64 - 1. The case ending in 616 is one more, which an unchecked 64-bit
    // conversion would wrap or clamp.
    const std::string seed = "--seed needs a whole number from 0 to 18446744073709551615";
    const std::string pixels = "--pixels needs WIDTHxHEIGHT, each side 64 to 8192 pixels";
    const std::string clock = "--clock needs a time like 2024-03-05T10:00:00";
    struct Case {
        std::string args, message;
    };
    // The cases sit just outside a limit (63 and 8193 pixels), carry a sign or trailing characters
    // that a lenient number parser would take, or have the right shape but no valid meaning, such
    // as 30 February. The bare `--seed` works because `args` ends the command, leaving only
    // redirections after it. Standard input from /dev/zero never brings a line end, so the limit
    // on one line has to stop the reading.
    for (const Case& c : {Case{"--seed 99999999999999999999999", seed},
                          Case{"--seed 18446744073709551616", seed},
                          Case{"--seed -1", seed},
                          Case{"--seed 12abc", seed},
                          Case{"--seed ''", seed},
                          Case{"--seed", seed},
                          Case{"--pixels 16384x16384", pixels},
                          Case{"--pixels 8193x1024", pixels},
                          Case{"--pixels 99999999999x1136", pixels},
                          Case{"--pixels -640x1136", pixels},
                          Case{"--pixels 640x-1136", pixels},
                          Case{"--pixels 63x1136", pixels},
                          Case{"--pixels 640x1136x", pixels},
                          Case{"--pixels ' 640x1136'", pixels},
                          Case{"--pixels 640", pixels},
                          Case{"--clock 2024-03-05T10:00:00junk", clock},
                          Case{"--clock 99999-03-05T10:00:00", clock},
                          Case{"--clock -024-03-05T10:00:00", clock},
                          Case{"--clock 2024-03-05T-1:00:00", clock},
                          Case{"--clock 1969-12-31T10:00:00", clock},
                          Case{"--clock 2024-02-30T10:00:00", clock},
                          Case{"--script /dev/zero", "cannot read script /dev/zero: not a regular file"},
                          Case{"--script " + (dir / "fifo").string(),
                               "cannot read script " + (dir / "fifo").string() + ": not a regular file"},
                          Case{"--script " + (dir / "huge.txt").string(),
                               "cannot read script " + (dir / "huge.txt").string() + ": larger than 1 MiB"},
                          Case{"--script - </dev/zero", "-: line 1: longer than 1 MiB"}}) {
        CliRun r = runScript(dir, "wait 100\n", c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find("oxyra: " + c.message), std::string::npos) << c.args << ": " << r.err;
    }
    // The ends of the ranges are taken.
    CliRun edge = runScript(dir, "wait 100\n", "--seed 18446744073709551615 --pixels 64x8192");
    // Largest seed, smallest width and largest height in one run, so a limit that is off by one at
    // any of these three shows here.
    EXPECT_EQ(edge.code, 0) << edge.err;
}

/// The binary reading its script from a pipe that stays open while the test reads its answers.
class Interactive {
public:
    // Two pipes join the test to a forked child: `in` carries script lines to its standard input,
    // `out` brings its standard output back. The checks are EXPECT because gtest's fatal
    // assertions return from the function, which a constructor does not allow.
    explicit Interactive(const TempDir& dir) {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // The child must drop its copy of the write end. While it held one, its own input
            // would never reach an end, and `finish` would wait forever.
            close(in[1]), close(out[0]);
            const std::string docs = (dir / "docs").string(), tmp = (dir / "tmp").string();
            execl(OXYRA_BINARY, OXYRA_BINARY, "--headless", "--script", "-", "--documents", docs.c_str(),
                  "--temp", tmp.c_str(), "--seed", "5", static_cast<char*>(nullptr));
            // Reached only when the exec failed. `_exit` leaves without running the exit handlers
            // copied from the test process, and `finish` then reports 127.
            _exit(127);
        }
        // The parent gives up the child's ends. With `out[1]` still open here, a read after the
        // child's exit would wait for more data instead of reporting the end.
        close(in[0]), close(out[1]);
        toApp_ = in[1], fromApp_ = out[0];
    }
    // The input is closed before the wait, so a child still reading its script sees the end and
    // can leave. After `finish`, the -1 and `waited_` keep the descriptor from being closed twice
    // and the child from being waited for twice.
    ~Interactive() {
        if (toApp_ >= 0) close(toApp_);
        close(fromApp_);
        if (pid_ > 0 && !waited_) waitpid(pid_, nullptr, 0);
    }
    void send(const std::string& lines) {
        // The lines must go out in a single write, which holds for the short scripts used here. A
        // failure returns from `send` only; the calling test goes on.
        ASSERT_EQ(write(toApp_, lines.data(), lines.size()), ssize_t(lines.size()));
    }
    /// Reads what the app prints until `text` appears; false after 20 s.
    bool readUntil(const std::string& text) {
        // Up to 2000 turns of at most 10 ms waiting each make the 20 s. The search covers
        // everything received so far, so a text split over two reads is found, and one printed
        // before an earlier call matches at once.
        for (int i = 0; i < 2000 && seen_.find(text) == std::string::npos; ++i) {
            pollfd p{fromApp_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buf[4096];
                const ssize_t n = read(fromApp_, buf, sizeof buf);
                // `poll` also wakes when the other side has closed; the read then gives 0, and
                // waiting longer would bring nothing.
                if (n <= 0) break;
                seen_.append(buf, static_cast<std::size_t>(n));
            }
        }
        return seen_.find(text) != std::string::npos;
    }
    // Closing the input ends the script, then the exit code is collected. Call it once and send
    // nothing afterwards. Output is not read while waiting, so whatever the script still prints
    // must fit in the pipe.
    int finish() {
        close(toApp_);
        toApp_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int toApp_ = -1, fromApp_ = -1;
    bool waited_ = false;
    // Grows over the whole run and is never cleared.
    std::string seen_;
};

TEST(HeadlessCli, ScriptFromStandardInputRunsEachLineAsItArrives) {
    TempDir dir;
    Interactive app(dir);
    app.send("wait 1000\ndump\n");
    // The input is still open: the dump came because its line was run at once.
    ASSERT_TRUE(app.readUntil("text \"Play\""));
    // A fresh documents folder is a first launch: the terms prompt comes first.
    app.send("alert \"Continue\"\ntap \"Play\"\nwait 2700\ndump\n");
    ASSERT_TRUE(app.readUntil("text \"Question 1/5\""));
    app.send("expect-scene appdata.main.questions.main\n");
    EXPECT_EQ(app.finish(), 0);  // the end of the input ends the script
    // The first run is finished before this fork. A child copies open descriptors, so a write end
    // still open in the parent would pass to the new process and keep the first from seeing the
    // end of its input.
    Interactive failing(dir);
    failing.send("wait 100\nexpect-text \"Nothing here\"\nwait 100\n");
    EXPECT_EQ(failing.finish(), 1);
    Interactive bad(dir);
    bad.send("fly 1 2\n");
    EXPECT_EQ(bad.finish(), 2);
}

TEST(HeadlessCli, DebugLogAndScreenshotAtDevicePixels) {
    TempDir dir;
    const auto shot = (dir / "menu.png").string();
    // An iPad lays out its content in 360 x 480 units, so an image of 768 x 1024 shows that the
    // screenshot is taken in device pixels.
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
    // Without the C++ escapes the first line reads: tap "Say \"hi\"" followed by a comment. The
    // second starts with a space, which must not matter.
    ASSERT_TRUE(parseScript("tap \"Say \\\"hi\\\"\"  # trailing\n drag 1 2 3 4 100\ntilt -45.5\n", cmds, err))
        << err;
    ASSERT_EQ(cmds.size(), 3u);
    // `tap` with a quoted text is stored under a name of its own, apart from `tap` with two
    // coordinates.
    EXPECT_EQ(cmds[0].name, "tap-text");
    EXPECT_EQ(cmds[0].args[0], "Say \"hi\"");
    EXPECT_EQ(cmds[1].args.size(), 5u);
    EXPECT_EQ(cmds[2].line, 3);
    EXPECT_FALSE(parseScript("wait soon\n", cmds, err));
    EXPECT_NE(err.find("line 1"), std::string::npos);
}

// A script may hold any byte: one is never taken for a quote, nor a NUL for the end of a number.
TEST(HeadlessScript, StrayBytesAreNeitherQuotesNorNumbers) {
    struct Case {
        std::string line;
        const char* arg;  // null: a bad line
    };
    // The strings with a NUL are built with an explicit length, since a plain literal would end at
    // the NUL and test a valid line instead. A stray byte inside quotes or in a bare scene name is
    // ordinary content and is kept.
    for (const Case& c :
         {Case{"tap \x01Start", nullptr}, Case{"type \x01word", nullptr},
          Case{std::string("wait 5\0junk", 11), nullptr}, Case{std::string("tilt 1\0", 7), nullptr},
          Case{"type \"\x01word\"", "\x01word"}, Case{"expect-scene \x01x", "\x01x"}}) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        ASSERT_EQ(parseScript(c.line + "\n", cmds, err), c.arg != nullptr) << c.line << ": " << err;
        if (c.arg) {
            ASSERT_EQ(cmds.size(), 1u);
            EXPECT_EQ(cmds[0].args, std::vector<std::string>{c.arg}) << c.line;
        }
    }
}

// A wait is run frame by frame and touches become floats: numbers past their
// range are a bad line, not an endless run or an infinite point.
TEST(HeadlessScript, NumbersOutOfRangeAreBadLines) {
    struct Case {
        const char* line;
        const char* error;  // empty: accepted
    };
    // Both ends of a range are accepted: 3600000 ms is one hour. 1e300 is a finite double and 1e39
    // is past the largest float, about 3.4e38, so a test for infinity before narrowing would miss
    // both. A nan compares false with either limit, so a check that asks only "below or above"
    // would let it through.
    for (Case c : {Case{"wait 3600000", ""}, Case{"wait 0", ""}, Case{"tap -1000000 1000000", ""},
                   Case{"drag 0 0 10 10 3600000", ""},
                   Case{"wait 1e300", "line 1: 1e300 is out of range for wait (0 to 3600000 ms)"},
                   Case{"wait 3600001", "out of range for wait"}, Case{"wait -5", "out of range for wait"},
                   Case{"wait inf", "out of range"}, Case{"wait nan", "out of range"},
                   Case{"drag 0 0 10 10 1e9", "out of range for drag (0 to 3600000 ms)"},
                   Case{"tap nan 3", "out of range for tap (-1000000 to 1000000)"},
                   Case{"tilt 1e39", "out of range for tilt"}, Case{"gravity 1 -inf", "out of range"},
                   Case{"shake 1e7 0", "out of range"}}) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        const bool ok = parseScript(std::string(c.line) + "\n", cmds, err);
        EXPECT_EQ(ok, *c.error == '\0') << c.line << ": " << err;
        if (!ok) {
            EXPECT_NE(err.find(c.error), std::string::npos) << c.line << ": " << err;
        }
    }
}

}  // namespace
}  // namespace oxyra::testing

namespace oxyra::testing {
namespace {

// The example scripts a maintainer runs by hand stay runnable.
TEST(HeadlessCli, ExampleScriptsRunThrough) {
    for (const char* name : {"first_launch.txt", "language_german.txt", "settings_back.txt"}) {
        // A new folder for each script, so none starts from settings or records left by the one
        // before.
        TempDir dir;
        auto text = files::readWhole(std::filesystem::path(OXYRA_SOURCE_DIR) / "tests/scripts" / name);
        ASSERT_TRUE(text) << name;
        CliRun r = runScript(dir, *text);
        EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    }
    // A seeded round, on each device class; its screenshots land where it runs.
    for (const char* device :
         {"--device-model iPhone --pixels 640x960", "--device-model iPhone --pixels 640x1136",
          "--device-model iPad --pixels 768x1024"}) {
        TempDir dir;
        const auto script = std::filesystem::path(OXYRA_SOURCE_DIR) / "tests/scripts/round_one.txt";
        // The shell changes into the folder first because the script names its screenshots by
        // relative paths. The binary and script paths must therefore be absolute, while `docs` and
        // `tmp` can be relative. With `&&`, a failed `cd` gives a failing status and nothing runs
        // in the wrong place.
        const std::string cmd = "cd " + dir.path().string() + " && " + OXYRA_BINARY +
                                " --headless --script " + script.string() +
                                " --documents docs --temp tmp --seed 3 " + device + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
            << device << ": " << files::readWhole(dir / "err.txt").value_or("");
        for (const char* shot : {"question.png", "feedback.png", "minigame-announcement.png"})
            EXPECT_TRUE(std::filesystem::exists(dir / shot)) << device << " " << shot;
    }
#ifdef OXYRA_COURSE_SERVED
    // A fresh install reads a course page from the built tree on each device
    // class, and downloads the whole course; the screenshots land where it runs.
    struct Course {
        const char *script, *device;
        std::vector<const char*> shots;
    };
    // The three page runs differ only in device, so they share one list of expected images.
    const std::vector<const char*> pageShots = {"course-menu.png", "course-page.png", "course-page-wheel.png",
                                                "course-page-end.png"};
    for (const Course& c :
         {Course{"course_page.txt", "--device-model iPhone --pixels 640x960", pageShots},
          Course{"course_page.txt", "--device-model iPhone --pixels 640x1136", pageShots},
          Course{"course_page.txt", "--device-model iPad --pixels 768x1024", pageShots},
          Course{"course_download.txt", "", {"course-download.png", "course-summary.png"}}}) {
        // Each run has its own documents folder, so a page cannot come from what an earlier run
        // stored.
        TempDir dir;
        const auto script = std::filesystem::path(OXYRA_SOURCE_DIR) / "tests/scripts" / c.script;
        const std::string cmd = "cd " + dir.path().string() + " && " + OXYRA_BINARY +
                                " --headless --script " + script.string() + " --documents docs --temp tmp " +
                                c.device + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
            << c.script << " " << c.device << ": " << files::readWhole(dir / "err.txt").value_or("");
        for (const char* shot : c.shots)
            EXPECT_TRUE(std::filesystem::exists(dir / shot)) << c.script << " " << c.device << " " << shot;
    }
#endif
}

}  // namespace
}  // namespace oxyra::testing
