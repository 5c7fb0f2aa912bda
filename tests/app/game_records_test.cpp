// The records of a game: unlocking mini-games, merging a game into the
// scoreboard, the totals, and the star rows that show mini-game scores.
#include <gtest/gtest.h>

#include "appdata/common/game_records.hpp"
#include "appdata/common/star_row.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

namespace records = appdata::game_records;
using nlohmann::json;

// Checks how a finished game is recorded, mostly through a started AppHarness. The unlock and
// scoreboard tests put a file in the documents folder, call the record function and read the file
// back. The totals and round-time tests pass their values through gamestate keys instead, and the
// star row test calls a plain function with no app at all. The table tests that use files build a
// new harness for each row, so no row sees the file another one left.
TEST(GameRecords, UnlockMinigame) {
    struct Case {
        std::optional<std::string> before;  // the file's text; none: no file
        int round;
        std::optional<json> after;  // none: the file is left as it was
    };
    const json firstOnly = {{"game_1", true}, {"game_2", false}, {"game_3", false}};
    const Case cases[] = {
        {std::nullopt, 1, firstOnly},
        {"{broken", 1, firstOnly},
        {"[true, true, true]", 1, firstOnly},
        {R"({"game_2": "yes", "game_3": 1})", 1, firstOnly},  // not booleans: still locked
        {R"({"game_1": true})", 3, json{{"game_1", true}, {"game_2", false}, {"game_3", true}}},
        {R"({"game_1": true, "game_2": false, "game_3": false})", 1, firstOnly},
        {R"({"game_1":true,"game_2":true,"game_3":true})", 2, std::nullopt},  // all unlocked: not written
        {R"({"game_1": false})", 0, std::nullopt},                            // no such round
        {R"({"game_1": false})", 4, std::nullopt},
    };
    // With no expected JSON the raw text is compared. For rounds 0 and 4 this also proves that the
    // missing keys game_2 and game_3 are not filled in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or("no file") + " round " + std::to_string(c.round));
        AppHarness app;
        app->start();
        const auto file = app.documents() / "unlockedMinigames.json";
        if (c.before) files::writeWhole(file, *c.before);
        records::unlockMinigame(app.ctx(), c.round);
        if (c.after)
            EXPECT_EQ(files::readJson(file), c.after);
        else
            EXPECT_EQ(files::readWhole(file), c.before);
    }
}

TEST(GameRecords, AddingAGameKeepsOnlySoundEntries) {
    struct Case {
        std::optional<std::string> before;
        json after;
    };
    const json game = {{"score", 50}, {"time", "03:00"}, {"stars", 2.5}};
    // Entries need a numeric score and a text time; stars may be missing but must be a number if
    // present. Of the seven old entries only 90 and 30 pass, and the new 50 lands between them.
    const Case cases[] = {
        {std::nullopt, json::array({game})},  // the first game
        {"][", json::array({game})},
        {R"({"score": 90, "time": "01:00"})", json::array({game})},  // not a list
        {R"([{"score": 90, "time": "01:00"}, 7, {"score": "80", "time": "01:00"}, {"score": 70},
             {"score": 60, "time": 60}, {"score": 40, "time": "01:00", "stars": "2"},
             {"score": 30, "time": "09:00", "stars": 1}])",
         json::parse(R"([{"score": 90, "time": "01:00"}, {"score": 50, "time": "03:00", "stars": 2.5},
                         {"score": 30, "time": "09:00", "stars": 1}])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or("no file"));
        AppHarness app;
        app->start();
        const auto file = app.documents() / "scores.json";
        if (c.before) files::writeWhole(file, *c.before);
        records::GameTotals t;
        // The percentage becomes the entry's "score" and the mini-game score its "stars".
        t.scorePc = 50, t.time = "03:00", t.minigameScore = 2.5;
        EXPECT_EQ(records::addToScoreboard(app.ctx(), t), c.after);
        EXPECT_EQ(files::readJson(file), c.after);
    }
}

// A folder where a record's file goes makes its save fail: the game goes on,
// and the debug log says which file was not saved.
TEST(GameRecords, AFailedSaveIsLogged) {
    AppHarness app;
    app->start();
    for (const char* name : {"scores.json", "unlockedMinigames.json"})
        ASSERT_TRUE(files::createFolders(app.documents() / name / "inner"));
    records::addToScoreboard(app.ctx(), {.scorePc = 75, .time = "02:00", .minigameScore = 2});
    records::unlockMinigame(app.ctx(), 1);
    EXPECT_TRUE(app.logged("Could not save scores.json"));
    EXPECT_TRUE(app.logged("Could not save unlockedMinigames.json"));
}

TEST(GameRecords, TotalsAddUpTheThreeRounds) {
    AppHarness app;
    app->start();
    auto& gs = app.ctx().gamestate;
    // Unset rounds count 0; a round time of a clock set back counts 0.
    gs.set("score_1", 5), gs.set("time_1_total", 3599), gs.set("minigame_1", 3);
    gs.set("score_3", 10), gs.set("time_3_total", -50), gs.set("minigame_3", 0.5);
    gs.set("time_2_total", 2);
    // The score is 5 + 0 + 10 = 15, which is 68 percent of 22 questions. The time is 3599 + 2 + 0
    // = 3601 seconds, and the stars are 3 + 0 + 0.5 = 3.5.
    const auto t = records::makeGameTotals(app.ctx());
    EXPECT_EQ(t.toJson(), json::parse(R"({"score": 15, "scorePc": 68, "time": "01:00:01",
                                          "numQuestions": 22, "minigameScore": 3.5})"));
    EXPECT_EQ(gs.get("last_game_scores"), t.toJson());
    EXPECT_EQ(records::lastGameScores(app.ctx())->toJson(), t.toJson());
}

TEST(GameRecords, RoundTimeNeverNegative) {
    AppHarness app;
    app->start();
    auto& gs = app.ctx().gamestate;
    // One reading serves all four cases because the harness clock stands still; time_2_end is
    // compared with it exactly.
    const auto now = app->rt().clock.seconds();
    // A start 30 s ahead would give -30 and is raised to 0. A null or text start also gives 0, yet
    // the end time is still stored.
    const std::pair<json, double> cases[] = {{now - 95, 95}, {now + 30, 0}, {nullptr, 0}, {"soon", 0}};
    for (const auto& [start, total] : cases) {
        gs.set("time_2_start", start);
        EXPECT_EQ(records::storeRoundTime(app.ctx(), 2), total) << start;
        EXPECT_EQ(gs.get("time_2_total"), total);
        EXPECT_EQ(gs.get("time_2_end"), now);
    }
}

TEST(StarRow, Places) {
    using appdata::star_row::Star;
    const Star F = Star::Full, H = Star::Half, X = Star::Faded;
    struct Case {
        double score;
        int places;
        std::vector<Star> stars;
    };
    // 4.5 of 6 gives four full stars, a half and a faded one. In 2.3 the rest of 0.3 is too small
    // for a half star, so the third stays faded.
    const Case cases[] = {
        {1.5, 3, {F, H, X}},          {0, 3, {X, X, X}},   {3, 3, {F, F, F}}, {0.5, 1, {H}},
        {4.5, 6, {F, F, F, F, H, X}}, {2.3, 3, {F, F, X}},  // only whole and half stars
        {7, 6, {F, F, F, F, F, F}},                         // never more than the places
        {-1, 3, {X, X, X}},           {2, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appdata::star_row::stars(c.score, c.places), c.stars) << c.score << " of " << c.places;
}

}  // namespace
}  // namespace oxyra::testing
