// Without a motion sensor, each game's tilting intro tells the keys in a line
// under its prompt; with a sensor reporting (even one that wakes up late, as
// a phone's browser does after the first touch) the line is not there.
#include <gtest/gtest.h>

#include <functional>

#include "appdata/common/helper.hpp"
#include "appdata/main/minigames/frame.hpp"
#include "appdata/main/minigames/mix_sample.hpp"
#include "appdata/main/minigames/take_a_sample.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

using appdata::minigames::MiniGame;
using appdata::minigames::MixSampleGame;
using appdata::minigames::TakeASample;
using Scenes = etc::config::AppConfig::Scenes;
constexpr double kFrame = 1000.0 / 60.0;

/// A phone's sensor, upright; `reporting` false until its first reading.
class Sensor : public MotionSource {
public:
    AccelerometerEvent read(double dt) override {
        AccelerometerEvent ev;
        ev.gravity = {0, -1, 0};
        ev.deltaTime = dt;
        return ev;
    }
    [[nodiscard]] const char* name() const override { return "sensor"; }
    [[nodiscard]] bool sensorReports() const override { return reporting; }
    bool reporting = true;
};

struct Game {
    const char* scene;
    const char* step;       ///< the intro that tilts
    const char* keysKey;    ///< what its line says
    /// From the first intro to the tilting one.
    std::function<void(AppHarness&, MiniGame&)> toTiltIntro;
};

void pressStart(AppHarness& app, MiniGame& game) {
    app->tapNode(*game.startButton());
    app->frame();
}
/// Waits for the step's panel, dismisses it (its Okay lies over Start) and
/// waits for the next intro.
void okayToNextIntro(AppHarness& app, MiniGame& game) {
    app->advance(750 + 500 + 2 * kFrame);
    app->tapNode(*game.okayButton());
    app->advance(250 + 2 * kFrame);
}

const Game kGames[] = {
    {Scenes::minigameSample, "tilt_step", "KEYS_TILT_SAMPLE",
     [](AppHarness& app, MiniGame& game) {
         pressStart(app, game);
         const auto& plunger = *static_cast<TakeASample&>(game).plunger();
         const float x = plunger.x, y = plunger.y - plunger.height() / 2 + 5;
         app->press(x, y);
         app->frame();
         app->move(x, y - 37);
         app->release(x, y - 37);
         okayToNextIntro(app, game);
     }},
    {Scenes::minigameMixing, "mix_step", "KEYS_TURN_OVER",
     [](AppHarness& app, MiniGame& game) {
         pressStart(app, game);
         const auto& roll = *static_cast<MixSampleGame&>(game).roll();
         app->press(roll.x, roll.y);
         app->frame();
         app->release(roll.x, roll.y);
         app->advance(MixSampleGame::kRollingMs);
         okayToNextIntro(app, game);
     }},
    {Scenes::minigameMaze, "maze_step", "KEYS_MAZE", nullptr},
};

class MiniGameKeys : public ::testing::Test {
protected:
    /// The game on its tilting intro, with `sensor` (when given) as the device's motion.
    MiniGame& openAtTiltIntro(const Game& g, std::unique_ptr<Sensor> sensor = nullptr,
                              const std::string& language = "english") {
        app = std::make_unique<AppHarness>(kIphone);
        (*app)->start();
        (*app)->advance(1000);
        if (sensor) (*app)->rt().accelerometer.setSource(std::move(sensor));
        app->ctx().globals.LANGUAGE = language;
        EXPECT_TRUE((*app)->rt().scenes.gotoScene(g.scene, {Slide::Left, 500, Params::object()}));
        (*app)->advance(600);
        MiniGame& game = static_cast<MiniGame&>(*(*app)->rt().scenes.find(g.scene));
        if (g.toTiltIntro) {
            EXPECT_FALSE(game.keysLine()->isVisible) << "the first intro is played by touch";
            g.toTiltIntro(*app, game);
        }
        EXPECT_EQ(game.step(), g.step);
        return game;
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(MiniGameKeys, WithoutASensorTheTiltingIntroTellsTheKeysUnderItsPrompt) {
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.scene);
        MiniGame& game = openAtTiltIntro(g);
        const auto& line = *game.keysLine();
        EXPECT_TRUE(line.isVisible);
        EXPECT_EQ(line.text(), appdata::helper::L(app->ctx(), g.keysKey));
        EXPECT_TRUE((*app)->showsText(line.text()));
        const auto& prompt = *game.prompt();
        EXPECT_GT(line.y, prompt.y + prompt.height() / 2) << "under the prompt's last line";
        EXPECT_LT(line.y + line.height(), game.startButton()->y - 30) << "and above Start";
        pressStart(*app, game);
        EXPECT_FALSE(line.isVisible) << "gone once the step begins";
    }
}

TEST_F(MiniGameKeys, InThePlayersLanguage) {
    MiniGame& game = openAtTiltIntro(kGames[2], nullptr, "japanese");
    EXPECT_EQ(game.keysLine()->text(), "パソコンでは：矢印キーで傾け、A/Dと上下キーで押します。");
}

TEST_F(MiniGameKeys, ASensorThatReportsLeavesTheLineOutEvenWhenItWakesUpLate) {
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.scene);
        EXPECT_FALSE(openAtTiltIntro(g, std::make_unique<Sensor>()).keysLine()->isVisible);

        auto late = std::make_unique<Sensor>();
        late->reporting = false;
        Sensor& sensor = *late;
        MiniGame& game = openAtTiltIntro(g, std::move(late));
        EXPECT_TRUE(game.keysLine()->isVisible);
        sensor.reporting = true;
        (*app)->frame();
        EXPECT_FALSE(game.keysLine()->isVisible);
    }
}

}  // namespace
}  // namespace oxyra::testing
