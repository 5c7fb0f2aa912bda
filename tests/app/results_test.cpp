// The round results and the overall results, driven through the real app.
// Until the mini-games lead here, a test sets the round's game-state keys
// itself and goes to the results as a mini-game would.
#include <gtest/gtest.h>

#include <cmath>

#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/main/results/main.hpp"
#include "appdata/main/results/overall.hpp"
#include "support/app_harness.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing {
namespace {

using Scenes = etc::config::AppConfig::Scenes;
using appdata::results::OverallScene;
using appdata::results::ResultsScene;

/// A scene that stands for those not built yet; counts how often it is built.
struct StandIn : Scene {
    explicit StandIn(int& counter) : builds(counter) {}
    void create(const Params&) override { ++builds; }
    int& builds;
};

/// The app on the main menu, with stand-ins where the results lead.
struct Game {
    explicit Game(Device d = kIphone5, const std::filesystem::path* docs = nullptr) : app(d, docs) {
        app->start();
        app->advance(1000);
        for (const char* id : {Scenes::questionInterim, Scenes::practice, Scenes::certificate})
            app->rt().scenes.registerScene(id, [this, id] { return std::make_unique<StandIn>(builds[id]); });
    }
    appdata::GameState& state() { return app.ctx().gamestate; }
    std::int64_t now() { return app->rt().clock.seconds(); }

    /// Round n as its question scene and mini-game leave it.
    void playRound(int n, int score, double minigame, int seconds) {
        state().set("currRound", n);
        state().set("score_" + std::to_string(n), score);
        state().set("minigame_" + std::to_string(n), minigame);
        state().set("time_" + std::to_string(n) + "_start", now() - seconds);
    }
    /// Goes to the scene and waits until it has entered.
    void show(const std::string& id, Params params = Params::object()) {
        ASSERT_TRUE(app->rt().scenes.gotoScene(id, {Slide::Left, 500, std::move(params)}));
        while (app->rt().scenes.inTransition()) app->frame();
    }
    Group& view(const std::string& id) { return app->rt().scenes.find(id)->view(); }
    const appdata::results::ScoreFrame& frame() {
        if (auto* r = dynamic_cast<ResultsScene*>(app->rt().scenes.find(Scenes::results))) return r->frame();
        return dynamic_cast<OverallScene&>(*app->rt().scenes.find(Scenes::resultsOverall)).frame();
    }
    bool buttonsEnabled() {
        for (const auto& b : frame().buttons())
            if (!b->isEnabled()) return false;
        return true;
    }
    std::string title() { return app.ctx().globals.navigationBar->title()->text(); }
    std::optional<nlohmann::json> scores() { return app.ctx().file_io.loadData("scores.json"); }

    AppHarness app;
    std::map<std::string, int> builds;
};

TEST(RoundResults, ShowTheRound) {
    struct Case {
        int round, score;
        double minigame;
        int seconds;
        const char *played, *percent, *time, *stars;
    };
    const Case cases[] = {
        {1, 4, 1.5, 95, "4/5", "80%", "01:35", "FHX"},
        {2, 5, 2, 3600, "5/7", "71%", "01:00:00", "FF"},  // rounded down
        {2, 0, 0.5, 0, "0/7", "0%", "00:00", "HX"},
        {1, 5, 3, 59, "5/5", "100%", "00:59", "FFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        Game g;
        g.playRound(c.round, c.score, c.minigame, c.seconds);
        g.show(Scenes::results);
        for (const char* text : {c.played, c.percent, c.time, "Main Menu", "Next Round"})
            EXPECT_TRUE(g.app->showsText(text)) << text;
        EXPECT_EQ(starRows(g.view(Scenes::results)), std::vector<std::string>{c.stars});
        EXPECT_EQ(g.title(), "Round " + std::to_string(c.round) + " Results");
        const std::string n = std::to_string(c.round);
        EXPECT_EQ(g.state().get("time_" + n + "_total"), c.seconds);
        EXPECT_EQ(g.state().get("time_" + n + "_end"), g.now());
        EXPECT_TRUE(
            showsImage(g.view(Scenes::results), "images/results/score/iphone5/english/totalscore.png"));
        EXPECT_FALSE(g.app->showsText("Overall Scores"));
        EXPECT_FALSE(g.scores());
        EXPECT_FALSE(g.app.ctx().globals.navigationBar->backGroup()->isVisible);
    }
}

TEST(RoundResults, GaugeRunsThenTheButtonsWork) {
    struct Case {
        Device device;
        int score;           // of 5, round 1
        float scale, moved;  // the bar's width scale and the pusher's move at the end
    };
    const Case cases[] = {
        {kIphone5, 4, 4.0f, 48},  // 80%
        {kIphone, 1, 1.0f, 12},   // 20%: the bar never narrows below its own width
        {kIphone5, 0, 1.0f, 0},   // 0%: nothing moves, yet the buttons come on
        {kIpad, 5, 5.2f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        Game g(c.device);
        g.playRound(1, c.score, 0, 10);
        g.show(Scenes::results);
        const auto& f = g.frame();
        const float x0 = f.pusher()->x;
        EXPECT_FLOAT_EQ(f.bar()->xScale, 1);
        EXPECT_FLOAT_EQ(f.bar()->x, x0 + 43);  // the bar starts at the pusher's right edge
        EXPECT_FALSE(g.buttonsEnabled());
        ASSERT_TRUE(g.app->tapText("Next Round"));  // not yet
        g.app->advance(450);
        EXPECT_FALSE(g.buttonsEnabled());
        EXPECT_EQ(g.builds[Scenes::questionInterim], 0);
        g.app->advance(60);
        EXPECT_TRUE(g.buttonsEnabled());
        EXPECT_FLOAT_EQ(f.bar()->xScale, c.scale);
        EXPECT_FLOAT_EQ(f.pusher()->x, x0 + c.moved);
        // A second tap during the slide does nothing more.
        ASSERT_TRUE(g.app->tapText("Next Round"));
        g.app->tapText("Next Round");
        g.app->advance(600);
        EXPECT_EQ(g.builds[Scenes::questionInterim], 1);
        EXPECT_EQ(g.app->scene(), Scenes::questionInterim);
        EXPECT_EQ(g.state().get("currRound"), 2);
    }
}

TEST(RoundResults, MainMenuLeadsHomeWithoutTheMenusAnimation) {
    Game g;
    g.playRound(2, 3, 1, 40);
    g.show(Scenes::results);
    g.app->advance(510);
    ASSERT_TRUE(g.app->tapText("Main Menu"));
    g.app->advance(510);
    EXPECT_EQ(g.app->scene(), Scenes::mainMenu);
    EXPECT_TRUE(g.app->showsText("Play"));  // no staggered entry
    EXPECT_EQ(g.app->rt().scenes.find(Scenes::results), nullptr);
    EXPECT_EQ(g.state().get("currRound"), 2);
}

TEST(RoundResults, LastRoundSavesTheGameAndLeadsOnlyToTheOverallResults) {
    Game g;
    // Rounds 1 and 2 as their results left them; round 3 just played.
    g.state().set("score_1", 4), g.state().set("minigame_1", 2.5), g.state().set("time_1_total", 100);
    g.state().set("score_2", 6), g.state().set("minigame_2", 1.5), g.state().set("time_2_total", 200);
    g.playRound(3, 8, 1, 300);
    EXPECT_FALSE(g.app.ctx().file_io.hasData("scores.json"));
    g.show(Scenes::results);
    // Saved before the player sees anything.
    EXPECT_EQ(g.scores(), nlohmann::json::parse(R"([{"score": 81, "time": "10:00", "stars": 5}])"));
    EXPECT_EQ(
        g.state().get("last_game_scores"),
        nlohmann::json::parse(
            R"({"score": 18, "scorePc": 81, "time": "10:00", "numQuestions": 22, "minigameScore": 5})"));
    auto& view = g.view(Scenes::results);
    EXPECT_TRUE(g.app->showsText("8/10"));
    EXPECT_TRUE(g.app->showsText("Overall Scores"));
    EXPECT_FALSE(g.app->showsText("Main Menu"));
    EXPECT_FALSE(g.app->showsText("Next Round"));
    ASSERT_EQ(g.frame().buttons().size(), 1u);
    EXPECT_TRUE(showsImage(view, "images/results/buttons/iphone5/wide_button.png"));
    g.app->advance(510);

    // The overall results show the game.
    ASSERT_TRUE(g.app->tapText("Overall Scores"));
    g.app->advance(600);
    ASSERT_EQ(g.app->scene(), Scenes::resultsOverall);
    EXPECT_EQ(g.title(), "Overall Results");
    for (const char* text : {"18/22", "81%", "10:00", "Main Menu", "My Certificate"})
        EXPECT_TRUE(g.app->showsText(text)) << text;
    EXPECT_EQ(starRows(g.view(Scenes::resultsOverall)), std::vector<std::string>{"FFFFFX"});
    EXPECT_EQ(g.app->rt().scenes.find(Scenes::results), nullptr);
    EXPECT_EQ(g.scores()->size(), 1u);  // nothing saved twice

    // Home: the scoreboard is there now.
    g.app->advance(510);
    ASSERT_TRUE(g.app->tapText("Main Menu"));
    g.app->advance(600);
    EXPECT_EQ(g.app->scene(), Scenes::mainMenu);
    EXPECT_FLOAT_EQ(g.app->findText("Scoreboard")->alpha, 1.0f);
}

TEST(RoundResults, LastRoundMergesIntoAFullScoreboard) {
    // Ten stored games of 90% down to 45%, each in 05:00, told apart by their stars.
    nlohmann::json ten = nlohmann::json::array();
    for (int i = 0; i < 10; ++i)
        ten.push_back({{"score", 90 - 5 * i}, {"time", "05:00"}, {"stars", 0.5 * i}});
    struct Case {
        int right;                // right answers of the game, of 22
        int seconds3;             // round 3's time; rounds 1 and 2 took 100 s each
        std::vector<int> places;  // the stored games in the new list, -1 for this game
    };
    const Case cases[] = {
        {5, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},    // 22%: worse than all ten, dropped
        {10, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},   // 45% in 05:00, like the tenth: after it, dropped
        {10, 99, {0, 1, 2, 3, 4, 5, 6, 7, 8, -1}},   // 45% in 04:59: takes the tenth place
        {15, 100, {0, 1, 2, 3, 4, -1, 5, 6, 7, 8}},  // 68%: pushes the tenth out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        TempDir docs;
        files::writeJson(docs / "scores.json", ten);
        Game g(kIphone5, &docs.path());
        g.state().set("score_1", 3), g.state().set("minigame_1", 3), g.state().set("time_1_total", 100);
        g.state().set("score_2", 2), g.state().set("minigame_2", 2), g.state().set("time_2_total", 100);
        g.playRound(3, c.right - 5, 1, c.seconds3);  // six stars: none of the stored games has them
        g.show(Scenes::results);
        auto list = g.scores();
        ASSERT_TRUE(list && list->is_array());
        std::vector<int> places;
        for (const auto& e : *list)
            places.push_back(e["stars"] == 6 ? -1 : static_cast<int>(e["stars"].get<double>() * 2));
        EXPECT_EQ(places, c.places);
    }
}

TEST(RoundResults, PracticeShowsTheVerdictAndWritesNothing) {
    Game g;
    // A practice of the maze after a finished game: round 3, but no totals.
    const nlohmann::json before = {{"score", 1}};
    g.state().set("last_game_scores", before);
    g.state().set("currRound", 3);
    g.state().set("minigame_3", 1);
    g.state().set("score_3", 7);
    g.show(Scenes::results, {{"practiceMode", true}, {"practiceScene", Scenes::minigameMaze}});
    auto& view = g.view(Scenes::results);
    EXPECT_TRUE(showsImage(view, "images/results/score/iphone5/english/practice1.png"));
    EXPECT_FALSE(showsImage(view, "images/results/score/common/score_pusher.png"));
    EXPECT_EQ(g.frame().pusher(), nullptr);
    for (const char* text : {"-/-", "--:--", "Main Menu", "Practice Menu"})
        EXPECT_TRUE(g.app->showsText(text)) << text;
    EXPECT_FALSE(g.app->showsText("Overall Scores"));
    EXPECT_FALSE(g.app->showsText("7/10"));
    EXPECT_EQ(starRows(view), std::vector<std::string>{"F"});
    EXPECT_EQ(g.title(), "Practice Results");
    EXPECT_TRUE(g.buttonsEnabled());  // at once
    EXPECT_FALSE(g.state().has("time_3_end"));
    EXPECT_FALSE(g.state().has("time_3_total"));
    EXPECT_EQ(g.state().get("last_game_scores"), before);
    EXPECT_FALSE(g.app.ctx().file_io.hasData("scores.json"));

    ASSERT_TRUE(g.app->tapText("Practice Menu"));
    g.app->advance(600);
    EXPECT_EQ(g.builds[Scenes::practice], 1);
    EXPECT_EQ(g.state().get("currRound"), 1);  // past the last round: back to 1
}

TEST(RoundResults, PracticeVerdicts) {
    struct Case {
        double m;
        int M;
        const char* verdict;
    };
    const Case cases[] = {
        {3, 3, "practice1"},   {2.5, 3, "practice2"}, {1.5, 3, "practice2"}, {1, 3, "practice3"},
        {0, 3, "practice3"},   {2, 2, "practice1"},   {1, 2, "practice2"},   {1.5, 2, "practice2"},
        {0.5, 2, "practice3"}, {1, 1, "practice1"},   {0, 1, "practice3"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ResultsScene::verdict(c.m, c.M), c.verdict) << c.m << "/" << c.M;
}

TEST(RoundResults, ButtonThatCannotLeaveStaysUsable) {
    Game g;
    g.app->rt().scenes.registerScene(Scenes::questionInterim, [] { return nullptr; });
    g.playRound(1, 2, 1, 20);
    g.show(Scenes::results);
    g.app->advance(510);
    ASSERT_TRUE(g.app->tapText("Next Round"));
    EXPECT_TRUE(g.app.logged("Results: cannot open appdata.main.questions.interim"));
    g.app->advance(600);
    EXPECT_EQ(g.app->scene(), Scenes::results);
    EXPECT_TRUE(g.buttonsEnabled());
    EXPECT_EQ(g.state().get("currRound"), 2);
    ASSERT_TRUE(g.app->tapText("Main Menu"));
    g.app->advance(600);
    EXPECT_EQ(g.app->scene(), Scenes::mainMenu);
}

TEST(OverallResults, ShowTheLastGame) {
    struct Case {
        nlohmann::json record;  // null: unset
        const char *played, *percent, *time, *stars;
    };
    const Case cases[] = {
        {{{"score", 18}, {"scorePc", 81}, {"time", "12:40"}, {"numQuestions", 22}, {"minigameScore", 5}},
         "18/22",
         "81%",
         "12:40",
         "FFFFFX"},
        {{{"score", 22},
          {"scorePc", 100},
          {"time", "01:00:03"},
          {"numQuestions", 22},
          {"minigameScore", 4.5}},
         "22/22",
         "100%",
         "01:00:03",
         "FFFFHX"},
        {nullptr, "0/0", "0%", "0", "XXXXXX"},
        {"not a record", "0/0", "0%", "0", "XXXXXX"},
        {{{"score", "18"}, {"scorePc", 81}, {"time", 5}},
         "0/0",
         "81%",
         "0",
         "XXXXXX"},  // wrong fields read 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.dump());
        Game g;
        g.state().set("last_game_scores", c.record);
        g.show(Scenes::resultsOverall);
        for (const char* text : {c.played, c.percent, c.time}) EXPECT_TRUE(g.app->showsText(text)) << text;
        EXPECT_EQ(starRows(g.view(Scenes::resultsOverall)), std::vector<std::string>{c.stars});
        EXPECT_FALSE(g.buttonsEnabled());
        g.app->advance(510);
        EXPECT_TRUE(g.buttonsEnabled());  // also after a zero-length move
    }
}

TEST(OverallResults, MyCertificateStartsAfresh) {
    Game g;
    g.state().set("currRound", 3);
    g.show(Scenes::resultsOverall);
    g.app->advance(510);
    ASSERT_TRUE(g.app->tapText("My Certificate"));
    g.app->tapText("My Certificate");
    g.app->advance(600);
    EXPECT_EQ(g.builds[Scenes::certificate], 1);
    EXPECT_EQ(g.state().get("currRound"), 1);
}

}  // namespace
}  // namespace oxyra::testing
