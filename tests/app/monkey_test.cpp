// The monkey: random events sent to the app, in-process through the harness
// and through the binary. In the sanitizer build a crash, a sanitizer report
// or a leak ends the test process and fails the test. A hang is bounded by
// events and frames, not by the wall clock: every event takes at most
// Monkey::kMostFramesPerEvent frames, and a scene that stays on screen longer
// than Monkey::kStallFrames under random input stops the run as stalled.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "app/cli.hpp"
#include "app/monkey.hpp"
#include "appdata/common/history.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

/// Debug-log lines that tell of something going wrong: a scene that could
/// not be built or opened, a picture that could not be saved.
std::vector<std::string> troubles(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.find("cannot") != std::string::npos || l.find("could not") != std::string::npos ||
            l.find("unknown scene") != std::string::npos)
            out.push_back(l);
    return out;
}

/// A monkey run on a device, from the documents its seed starts with.
MonkeyReport runMonkeyOn(const Device& device, std::uint64_t seed, std::uint64_t events) {
    TempDir dir;
    const std::filesystem::path documents = dir / "documents";
    EXPECT_TRUE(prepareMonkeyDocuments(documents, monkeyStartFor(seed)));
    AppHarness app(device, &documents, nullptr, Terms::AsFound);  // a fresh start shows the terms prompt
    app->start();
    Monkey monkey(*app, seed);
    const MonkeyReport report = monkey.run(events);
    // No crash and no hang: every event was sent, none took too long, and
    // no scene kept the app past the stall bound.
    EXPECT_FALSE(report.stalled()) << "seed " << seed << ": " << report.longestStayScene;
    EXPECT_EQ(report.events, events) << "seed " << seed;
    EXPECT_LE(report.mostFramesInOneEvent, Monkey::kMostFramesPerEvent);
    EXPECT_LE(report.frames, events * Monkey::kMostFramesPerEvent);
    EXPECT_LT(report.longestStay, Monkey::kStallFrames);
    for (const auto& line : troubles(app.log)) ADD_FAILURE() << "seed " << seed << ": " << line;
    // The whole registered set, as the app registers it.
    EXPECT_EQ(report.registered, app->rt().scenes.registered());
    return report;
}

std::set<std::string> reached(const MonkeyReport& r) {
    std::set<std::string> out;
    for (const auto& [id, n] : r.visits) out.insert(id);
    return out;
}

// A few seeds, one of each kind of start, reach every registered scene
// between them: the quiz rounds, the mini-games, the results of a whole game,
// the certificate, the scoreboard, practice and the settings.
TEST(Monkey, ReachesEveryRegisteredScene) {
    std::set<std::string> all;
    std::vector<std::string> registered;
    for (std::uint64_t seed : {1, 2, 3}) {
        const MonkeyReport r = runMonkeyOn(kIphone5, seed, 12000);
        std::ostringstream summary;
        printMonkeyReport(r, summary);
        SCOPED_TRACE(summary.str());
        const auto mine = reached(r);
        // Each seed gets at least into a round and its mini-game, and back out.
        for (const char* id :
             {"appdata.menus.main_menu", "appdata.main.questions.interim", "appdata.main.questions.main",
              "appdata.main.minigames.take_a_sample", "appdata.main.results.main"})
            EXPECT_TRUE(mine.count(id)) << "seed " << seed << " never reached " << id;
        all.insert(mine.begin(), mine.end());
        registered = r.registered;
    }
    ASSERT_EQ(registered.size(), 19u);  // the scenes of src/appdata/scenes.cpp
    for (const auto& id : registered) EXPECT_TRUE(all.count(id)) << "no seed reached " << id;
    // Nothing but registered scenes ever comes on screen.
    for (const auto& id : all)
        EXPECT_NE(std::find(registered.begin(), registered.end(), id), registered.end()) << id;
}

// The other layouts: the short iPhone and the iPad.
class MonkeyOnDevice : public ::testing::TestWithParam<Device> {};

TEST_P(MonkeyOnDevice, NoCrashNoHang) {
    const MonkeyReport r = runMonkeyOn(GetParam(), 4, 10000);
    const auto mine = reached(r);
    for (const char* id : {"appdata.menus.main_menu", "appdata.main.questions.main",
                           "appdata.main.results.main", "appdata.main.practice.main"})
        EXPECT_TRUE(mine.count(id)) << GetParam().model << " never reached " << id;
    // Every kind of event was sent.
    for (const char* kind : {"tap-target", "tap", "hold", "drag", "scrub", "two-fingers", "tilt", "turn",
                             "gravity", "upright", "shake", "push", "key", "type", "back", "wait"})
        EXPECT_GT(r.kinds.count(kind) ? r.kinds.at(kind) : 0, 0u) << kind;
}

INSTANTIATE_TEST_SUITE_P(Devices, MonkeyOnDevice, ::testing::Values(kIphone, kIpad),
                         [](const ::testing::TestParamInfo<Device>& i) {
                             return i.param.model + std::to_string(i.param.height);
                         });

TEST(Monkey, TheSameSeedMakesTheSameRun) {
    const MonkeyReport a = runMonkeyOn(kIphone5, 9, 2500), b = runMonkeyOn(kIphone5, 9, 2500);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.visits, b.visits);
    EXPECT_EQ(a.kinds, b.kinds);
    EXPECT_EQ(a.longestStay, b.longestStay);
    const MonkeyReport c = runMonkeyOn(kIphone5, 10, 2500);
    EXPECT_NE(a.kinds, c.kinds);
}

TEST(Monkey, StartingDocumentsBySeed) {
    EXPECT_EQ(monkeyStartFor(0), MonkeyStart::Fresh);
    EXPECT_EQ(monkeyStartFor(1), MonkeyStart::Unlocked);
    EXPECT_EQ(monkeyStartFor(2), MonkeyStart::Played);
    TempDir dir;
    ASSERT_TRUE(prepareMonkeyDocuments(dir / "fresh", MonkeyStart::Fresh));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "fresh"));
    ASSERT_TRUE(prepareMonkeyDocuments(dir / "played", MonkeyStart::Played));
    EXPECT_EQ(*files::readJson(dir / "played" / "unlockedMinigames.json"),
              nlohmann::json({{"game_1", true}, {"game_2", true}, {"game_3", true}}));
    const auto scores = files::readJson(dir / "played" / "scores.json");
    ASSERT_TRUE(scores && scores->is_array());
    EXPECT_EQ(scores->size(), 3u);
    // The history the Progress view and the weak topics read: every entry sound.
    const auto history = files::readJson(dir / "played" / "history.json");
    ASSERT_TRUE(history && history->is_array());
    EXPECT_EQ(history->size(), 3u);
    for (const auto& e : *history) EXPECT_TRUE(appdata::history::readEntry(e)) << e.dump();
}

// ---- the command line ------------------------------------------------------------------

struct CliRun {
    int code;
    std::string out, err;
};

CliRun runOxyra(const TempDir& dir, const std::string& args) {
    const std::string cmd = std::string(OXYRA_BINARY) + " --temp " + (dir / "tmp").string() + " " + args +
                            " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, files::readWhole(dir / "out.txt").value_or(""),
            files::readWhole(dir / "err.txt").value_or("")};
}

TEST(MonkeyCli, RunsAndPrintsTheScenesReached) {
    TempDir dir;
    const CliRun r = runOxyra(dir, "--headless --monkey 1500 --seed 2 --device-model iPad --pixels 768x1024");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("monkey: seed 2, 1500 events, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("documents at the start: fresh, the three mini-games unlocked and three games on "
                         "the scoreboard"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("of 19 registered"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("appdata.menus.main_menu"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("events: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(seed 2)"), std::string::npos) << r.out;
    // Its fresh documents folder lived in the temporary folder, and is gone.
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp"))
        EXPECT_NE(e.path().filename().string().rfind("monkey-", 0), 0u) << e.path();
    // The same seed prints the same summary.
    const CliRun again =
        runOxyra(dir, "--headless --monkey 1500 --seed 2 --device-model iPad --pixels 768x1024");
    EXPECT_EQ(again.out, r.out);
}

TEST(MonkeyCli, WithoutASeedOneIsDrawnAndPrinted) {
    TempDir dir;
    const CliRun r = runOxyra(dir, "--headless --monkey 50");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("monkey: seed ", 0), 0u) << r.out;
}

TEST(MonkeyCli, GivenDocumentsAreUsedAsTheyAre) {
    TempDir dir;
    ASSERT_TRUE(files::createFolders(dir / "docs"));
    files::writeJson(dir / "docs" / "settings.json", {{"language", "german"}});
    const CliRun r = runOxyra(dir, "--headless --monkey 300 --seed 3 --documents " + (dir / "docs").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("documents at the start: the folder given, " + (dir / "docs").string()),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "docs" / "settings.json"));
}

TEST(MonkeyCli, BadNumbersAndCombinationsAreUsageErrors) {
    TempDir dir;
    const std::string events = "--monkey needs a number of events from 1 to 10000000";
    struct Case {
        std::string args, message;
    };
    for (const Case& c :
         {Case{"--headless --monkey 0", events}, Case{"--headless --monkey 10000001", events},
          Case{"--headless --monkey 99999999999999999999999", events}, Case{"--headless --monkey -5", events},
          Case{"--headless --monkey +5", events}, Case{"--headless --monkey 5e3", events},
          Case{"--headless --monkey ' 5'", events}, Case{"--headless --monkey ''", events},
          Case{"--headless --monkey", events},
          Case{"--headless --monkey 5 --seed 18446744073709551616",
               "--seed needs a whole number from 0 to 18446744073709551615"},
          Case{"--monkey 5", "--monkey needs --headless"},
          Case{"--headless --monkey 5 --script x.txt", "--script and --monkey do not go together"},
          Case{"--headless", "--headless needs --script FILE or --monkey N"}}) {
        const CliRun r = runOxyra(dir, c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find("oxyra: " + c.message), std::string::npos) << c.args << ": " << r.err;
    }
    // The ends of the range are taken (the upper one only parsed: it would run for a long time).
    CliOptions o;
    EXPECT_EQ(parseCli({"--headless", "--monkey", "10000000"}, o), std::nullopt);
    EXPECT_EQ(o.monkey, 10000000u);
    EXPECT_EQ(runOxyra(dir, "--headless --monkey 1 --seed 18446744073709551615").code, 0);
}

}  // namespace
}  // namespace oxyra::testing
