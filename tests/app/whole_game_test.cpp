// One whole game, played as a player plays it: three question rounds, each
// followed by its mini-game and its results, then the overall results, the
// certificate, and the scoreboard that now holds the game, on each device
// class. With OXYRA_SHOT_DIR set it leaves screenshots of each stage there
// (<device>-question.png, -feedback.png, -results.png, -overall.png,
// -certificate.png, -scoreboard.png), the scoreboard full with ten games.
#include <gtest/gtest.h>

#include <cstdlib>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/minigames/maze.hpp"
#include "appdata/main/minigames/mix_sample.hpp"
#include "appdata/main/minigames/take_a_sample.hpp"
#include "appdata/main/questions/main.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

namespace games = appdata::minigames;
constexpr double kFrame = 1000.0 / 60.0;

class WholeGame : public ::testing::TestWithParam<Device> {
protected:
    /// A screenshot of this stage when OXYRA_SHOT_DIR asks for them.
    void shot(const std::string& stage) {
        if (const char* dir = std::getenv("OXYRA_SHOT_DIR"))
            app->screenshot(std::string(dir) + "/" + app.ctx().globals.DEVICE + "-" + stage + ".png");
    }
    template <class S>
    S& scene(const char* id) {
        Scene* s = app->rt().scenes.find(id);
        EXPECT_NE(s, nullptr) << id;
        return static_cast<S&>(*s);
    }
    std::string L(const std::string& key) { return appdata::helper::L(app.ctx(), key); }
    void expectScene(const std::string& id) { ASSERT_EQ(app->scene(), id) << "expected " << id; }
    void okay() {
        ASSERT_TRUE(app->tapText(L("Okay")));
        app->advance(600);
    }
    void start() {
        ASSERT_TRUE(app->tapText(L("Start")));
        app->frame();
    }

    /// Answers every question of the round, the right answer when `right`.
    void questions(int asked, bool right) {
        app->advance(2600);  // the announcement and the slide
        expectScene("appdata.main.questions.main");
        auto& q = scene<appdata::questions::QuestionScene>("appdata.main.questions.main");
        for (int k = 1; k <= asked; ++k) {
            if (k == 1) shot("question");
            int slot = 1;
            while (q.card(slot).isCorrect != right || !q.card(slot).group->isVisible) ++slot;
            app->tapNode(*q.card(slot).button);
            app->advance(1300);
            if (k == 1) shot("feedback");
            ASSERT_TRUE(app->tapText(L("Okay")));
            app->advance(1300);
        }
        app->advance(2600);  // the mini-game's announcement and the slide
    }
    void takeASample() {
        expectScene("appdata.main.minigames.take_a_sample");
        auto& g = scene<games::TakeASample>("appdata.main.minigames.take_a_sample");
        start();
        auto& plunger = *g.plunger();
        const float x = plunger.x, y = plunger.y - plunger.height() / 2 + 5;
        app->drag(x, y, x, y - 37, 200);  // to 37 units: excellent
        app->advance(1300);
        okay();
        app->advance(900);
        app->tilt(45);
        start();
        app->advance(300);
        app->tapNode(*g.sampleSyringe());
        app->advance(5000 + 800);  // five samples at 45 degrees: excellent; then the panel
        okay();
        app->advance(200);
        app->tilt(0);
        start();
        app->advance(300);
        for (int i = 0; i < 10; ++i) app->tap(40, 150), app->advance(50);  // 5 bubbles stay: poor
        app->advance(5000);
        okay();
    }
    void mixSample() {
        expectScene("appdata.main.minigames.mix_sample");
        auto& g = scene<games::MixSampleGame>("appdata.main.minigames.mix_sample");
        start();
        const float x = g.roll()->x, y = g.roll()->y;
        app->press(x, y);
        float to = 100;
        for (int i = 0; i < 8; ++i, to = -to) {  // eight strokes: excellent
            app->move(x, y + to / 2), app->frame();
            app->move(x, y + to), app->frame();
        }
        app->release(x, y);
        app->advance(5000 + 1300);
        okay();
        app->advance(900);
        start();
        for (int t = 0; t < 10; ++t) {  // ten turns upside down and back: 3600 degrees, excellent
            for (float a : {90.0f, 179.0f, 270.0f, 359.0f}) app->tilt(a), app->advance(200);
            app->tilt(1), app->advance(200);
        }
        app->advance(30000 - 10 * 1000 + 1300);
        okay();
    }
    void maze() {
        expectScene("appdata.main.minigames.maze");
        auto& g = scene<games::MazeGame>("appdata.main.minigames.maze");
        start();
        app->advance(15000 + 1300);  // time runs out: lost
        EXPECT_TRUE(g.finished());
        okay();
    }
    /// The round results: waits for the gauge, then presses `button`.
    void results(const std::string& shows, const std::string& button) {
        expectScene("appdata.main.results.main");
        app->advance(600);
        shot("results");
        EXPECT_TRUE(app->showsText(shows)) << shows;
        ASSERT_TRUE(app->tapText(L(button)));
        app->advance(600);
    }

    AppHarness app{GetParam()};
};

TEST_P(WholeGame, FromPlayToTheCertificateAndTheScoreboard) {
    // Nine earlier games, all worse than this one, so that the board ends full.
    nlohmann::json earlier = nlohmann::json::array();
    for (int i = 0; i < 9; ++i)
        earlier.push_back({{"score", 60 - 5 * i}, {"time", "05:0" + std::to_string(i)}, {"stars", i % 7}});
    files::writeJson(app.documents() / "scores.json", earlier);
    app->start();
    app->advance(1000);
    ASSERT_TRUE(app->tapText("Play"));
    questions(5, true);
    takeASample();
    results("5/5", "Next Round");
    EXPECT_EQ(app.ctx().gamestate.get("minigame_1"), 2);
    questions(7, false);
    mixSample();
    results("0/7", "Next Round");
    EXPECT_EQ(app.ctx().gamestate.get("minigame_2"), 2);
    questions(10, true);
    maze();
    // Round 3: the totals are made and saved before the player sees them.
    const nlohmann::json totals = app.ctx().gamestate.get("last_game_scores");
    EXPECT_EQ(totals["score"], 15);
    EXPECT_EQ(totals["numQuestions"], 22);
    EXPECT_EQ(totals["scorePc"], 68);  // 15 of 22, rounded down
    EXPECT_EQ(totals["minigameScore"], 4);
    const auto saved = files::readJson(app.documents() / "scores.json");
    ASSERT_TRUE(saved && saved->is_array() && saved->size() == 10u);
    EXPECT_EQ((*saved)[0]["score"], 68);  // the best so far
    EXPECT_EQ((*saved)[0]["time"], totals["time"]);
    EXPECT_EQ(*files::readJson(app.documents() / "unlockedMinigames.json"),
              nlohmann::json({{"game_1", true}, {"game_2", true}, {"game_3", true}}));
    results("10/10", "Overall Scores");
    expectScene("appdata.main.results.overall");
    app->advance(600);
    EXPECT_TRUE(app->showsText("15/22"));
    EXPECT_TRUE(app->showsText("68%"));
    shot("overall");
    ASSERT_TRUE(app->tapText(L("My Certificate")));
    app->advance(600);
    expectScene("appdata.main.certificate.main");
    shot("certificate");
    EXPECT_EQ(app.ctx().gamestate.get("currRound"), 1);
    ASSERT_TRUE(app->tapText(L("Main Menu")));
    app->advance(600);
    expectScene("appdata.menus.main_menu");
    EXPECT_FLOAT_EQ(app->findText("Scoreboard")->alpha, 1.0f);
    ASSERT_TRUE(app->tapText("Scoreboard"));
    app->advance(600);
    expectScene("appdata.main.scoreboard.main");
    EXPECT_TRUE(app->showsText("68%"));
    EXPECT_TRUE(app->showsText("10"));  // ten places
    shot("scoreboard");
}

INSTANTIATE_TEST_SUITE_P(Devices, WholeGame, ::testing::Values(kIphone, kIphone5, kIpad),
                         [](const ::testing::TestParamInfo<Device>& i) {
                             return i.param.model + std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace oxyra::testing
