// The mix-sample game played as a user plays it: the roll swiped between its
// two ends for five seconds, then the device turned upside down and back for
// thirty, with the bands, the feedback, the stored score and the way out.
#include <gtest/gtest.h>

#include <set>

#include "appdata/common/events.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/minigames/mix_sample.hpp"
#include "platform/input/key_motion.hpp"
#include "support/app_harness.hpp"
#include "support/manifest.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing {
namespace {

using appdata::minigames::MixSampleGame;
using Scenes = etc::config::AppConfig::Scenes;
constexpr double kFrame = 1000.0 / 60.0;
constexpr const char* kFolder = "images/minigames/mix_sample/";

/// Stands for the results scene and keeps the parameters it was opened with.
struct ResultsStandIn : Scene {
    explicit ResultsStandIn(Params& seen) : params(seen) {}
    void create(const Params& p) override { params = p; }
    Params& params;
};

/// Tilts that swing the folded angle between 10 and 170 degrees: 160 a swing.
constexpr float kLow = 10, kHigh = 170;
constexpr double kSwing = kHigh - kLow;

class MixSample : public ::testing::Test {
protected:
    /// The app on the game's first intro (entered, taking touches).
    void open(Device device = kIphone5, Params params = Params::object(), bool resultsStandIn = false) {
        app = std::make_unique<AppHarness>(device);
        (*app)->start();
        auto& scenes = (*app)->rt().scenes;
        if (!scenes.isRegistered(Scenes::minigameMixing))
            scenes.registerScene(Scenes::minigameMixing,
                                 [this] { return std::make_unique<MixSampleGame>(app->ctx()); });
        if (resultsStandIn)
            scenes.registerScene(Scenes::results,
                                 [this] { return std::make_unique<ResultsStandIn>(resultsParams); });
        for (const auto& [key, value] : preset.items()) app->ctx().gamestate.set(key, value);
        ASSERT_TRUE(scenes.gotoScene(Scenes::minigameMixing, {Slide::Left, 500, std::move(params)}));
        (*app)->advance(600);
        ASSERT_EQ((*app)->scene(), Scenes::minigameMixing);
    }
    MixSampleGame& game() {
        return static_cast<MixSampleGame&>(*(*app)->rt().scenes.find(Scenes::minigameMixing));
    }
    std::string L(const std::string& key) { return appdata::helper::L(app->ctx(), key); }
    double stored() { return app->ctx().gamestate.get("minigame_2", -1).get<double>(); }
    std::string prompt() { return game().prompt()->text(); }
    void pressStart() {
        ASSERT_TRUE(game().startButton()->isVisible);
        (*app)->tapNode(*game().startButton());
    }

    /// Touches the roll, swipes it past its ends `strokes` times (down first
    /// unless `upFirst`) and lets go; returns when the touch began.
    double swipe(int strokes, bool upFirst = false) {
        const float x = game().roll()->x, y = game().roll()->y;
        const double began = (*app)->now();
        (*app)->press(x, y);
        float to = upFirst ? -100.0f : 100.0f;
        for (int i = 0; i < strokes; ++i, to = -to) {
            (*app)->move(x, y + to / 2);
            (*app)->advance(kFrame);
            (*app)->move(x, y + to);
            (*app)->advance(kFrame);
        }
        (*app)->release(x, y);
        return began;
    }
    /// Plays the rolling step with that many strokes and waits until its
    /// panel is in, 1250 ms after the result.
    void roll(int strokes) {
        if (game().startButton()->isVisible) pressStart();
        const double began = swipe(strokes);
        (*app)->advance(began + MixSampleGame::kRollingMs + 1250 - (*app)->now() + kFrame);
    }
    /// From the first intro to the second, `strokes` strokes rolled and the
    /// panel dismissed (its Okay lies over Start).
    void toInverting(int strokes = 8) {
        roll(strokes);
        ASSERT_TRUE((*app)->tapText(L("Okay")));
        (*app)->advance(300);
        ASSERT_EQ(game().step(), "mix_step");
    }
    /// Swings the tilt `swings` times, starting from the low tilt.
    void swing(int swings) {
        float t = kHigh;
        for (int i = 0; i < swings; ++i, t = t == kHigh ? kLow : kHigh) {
            (*app)->tilt(t);
            (*app)->advance(60);
        }
    }
    /// Waits out the 30 seconds from Start (at `started`) and the panel.
    void waitForTimeUp(double started) {
        (*app)->advance(started + MixSampleGame::kInvertingSeconds * 1000 - (*app)->now() + 2 * kFrame);
        (*app)->advance(750 + 500);
    }

    Params resultsParams;
    nlohmann::json preset = nlohmann::json::object();  ///< game-state keys set before the scene is built
    std::unique_ptr<AppHarness> app;
};

// ---- rolling ----------------------------------------------------------------------------

TEST_F(MixSample, StrokeCountsGiveTheirBandAndFeedback) {
    struct Case {
        int strokes;
        double band;
        const char *title, *feedback;
    };
    const Case cases[] = {
        {0, 0, "Poor", "RUB_POOR_SLOW"},    {3, 0, "Poor", "RUB_POOR_SLOW"},
        {4, 0.5, "Good", "RUB_GOOD_SLOW"},  {5, 0.5, "Good", "RUB_GOOD_SLOW"},
        {6, 1, "Excellent", "RUB_BEST"},    {12, 1, "Excellent", "RUB_BEST"},
        {13, 0.5, "Good", "RUB_GOOD_FAST"}, {14, 0.5, "Good", "RUB_GOOD_FAST"},
        {15, 0, "Poor", "RUB_POOR_FAST"},   {22, 0, "Poor", "RUB_POOR_FAST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        open();
        roll(c.strokes);
        EXPECT_EQ(game().strokes(), c.strokes);
        EXPECT_DOUBLE_EQ(stored(), c.band);
        EXPECT_TRUE((*app)->showsText(L(c.title)));
        EXPECT_TRUE((*app)->showsText(L(c.feedback)));
        EXPECT_FLOAT_EQ(game().panel()->x, 0);
        EXPECT_FALSE(game().finished());
    }
}

TEST_F(MixSample, FeedbackNamesFollowTheTableNotFixedNumbers) {
    // A table with other limits picks its names by the same rules.
    const nlohmann::json range = {{"min", 10}, {"max", 20}, {"offsetCalc", 15}, {"goodBounds", 8}};
    const std::pair<int, const char*> cases[] = {{6, "poorSlow"},   {7, "goodSlow"},  {10, "excellent"},
                                                 {20, "excellent"}, {21, "goodFast"}, {23, "goodFast"},
                                                 {24, "poorFast"}};
    for (auto [strokes, name] : cases)
        EXPECT_STREQ(MixSampleGame::rubFeedbackName(range, strokes), name) << strokes;
}

TEST_F(MixSample, StrokesCountLimitsReachedInTurnAndTheRollStaysWithinThem) {
    open();
    pressStart();
    EXPECT_EQ(prompt(), "");
    EXPECT_FALSE(game().hint()) << "the swipe hint goes at Start";
    const float x = game().roll()->x, y0 = game().roll()->y;
    struct Move {
        float finger;  ///< the finger's place, from where it first touched (the roll's centre)
        int strokes;
        float roll;  ///< where the roll is then, from its start
    };
    const Move moves[] = {
        {50, 0, 50},     // within the travel: no stroke
        {100, 1, 70},    // the first limit reached counts, held at start + 70
        {40, 1, 40},     //
        {120, 1, 70},    // the same limit again counts nothing
        {-100, 2, -70},  // a full swipe to the other end counts one
        {-150, 2, -70},  //
        {0, 2, 0},       //
    };
    (*app)->press(x, y0);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.finger);
        (*app)->move(x + 30, y0 + m.finger);  // it never moves sideways, even off the roll
        (*app)->advance(kFrame);
        EXPECT_EQ(game().strokes(), m.strokes);
        EXPECT_FLOAT_EQ(game().roll()->y, y0 + m.roll);
        EXPECT_FLOAT_EQ(game().roll()->x, x);
        EXPECT_FLOAT_EQ(game().dashedPalm()->y, game().roll()->y);
    }
    (*app)->release(x, y0);

    // Lifting the finger and touching again keeps counting, at the new offset.
    (*app)->advance(1000);
    (*app)->press(x, y0 + 10);
    (*app)->move(x, y0 + 90);
    EXPECT_FLOAT_EQ(game().roll()->y, y0 + 70);
    EXPECT_EQ(game().strokes(), 3);
    // A touch beside the roll does not take it.
    (*app)->release(x, y0 + 90);
    (*app)->press(x + 120, y0 - 150);
    (*app)->move(x, y0 - 200);
    EXPECT_EQ(game().strokes(), 3);
    EXPECT_FLOAT_EQ(game().roll()->y, y0 + 70);
    (*app)->release(x, y0 - 200);
}

TEST_F(MixSample, TheFirstLimitCountsWhicheverItIs) {
    for (bool upFirst : {false, true}) {
        open();
        pressStart();
        swipe(1, upFirst);
        EXPECT_EQ(game().strokes(), 1) << upFirst;
    }
}

TEST_F(MixSample, FiveSecondsRunFromTheFirstTouchAndTheRollIsDeadAfterThem) {
    open();
    pressStart();
    (*app)->advance(10000);                                 // no limit before the first touch
    (*app)->rt().events.dispatch(appdata::events::timeUp);  // a stray time-up judges nothing yet
    EXPECT_EQ(game().step(), "rotate_step");
    EXPECT_FALSE(game().finished());
    EXPECT_DOUBLE_EQ(stored(), 0);

    const float x = game().roll()->x, y0 = game().roll()->y;
    const double first = (*app)->now();
    (*app)->press(x, y0);
    (*app)->move(x, y0 + 100);
    (*app)->advance(2000);
    (*app)->release(x, y0 + 100);
    (*app)->press(x, y0 + 70);  // a later touch does not restart the five seconds
    (*app)->move(x, y0 - 100);
    (*app)->move(x, y0 + 100);
    (*app)->move(x, y0 - 100);
    (*app)->move(x, y0 + 100);  // 5 strokes: good, too slow
    (*app)->advance(first + MixSampleGame::kRollingMs - (*app)->now() - 2 * kFrame);
    EXPECT_DOUBLE_EQ(stored(), 0);
    (*app)->advance(3 * kFrame);
    EXPECT_DOUBLE_EQ(stored(), 0.5);  // known at once, before the panel

    // The finger is still down: moving it now does nothing, nor do new touches.
    (*app)->move(x, y0 - 100);
    (*app)->release(x, y0 - 100);
    (*app)->press(x, y0 + 70);
    (*app)->move(x, y0 - 100);
    (*app)->release(x, y0 - 100);
    EXPECT_EQ(game().strokes(), 5);
    EXPECT_FLOAT_EQ(game().roll()->y, y0 + 70);
    (*app)->advance(750 + 500);
    EXPECT_TRUE((*app)->showsText(L("RUB_GOOD_SLOW")));
}

// ---- inverting --------------------------------------------------------------------------

TEST_F(MixSample, SecondIntroTurnsTheHintAndRemovesTheRoll) {
    open();
    roll(8);
    EXPECT_EQ(game().step(), "rotate_step");
    (*app)->advance(250);  // the next intro, 1500 ms after the result
    EXPECT_EQ(game().step(), "mix_step");
    EXPECT_EQ(prompt(), L("INVERT_180_REPEAT"));
    EXPECT_FALSE(game().roll());
    auto& view = game().view();
    for (const char* pic : {"palm.png", "sample_roll.png", "palm_dashed.png"})
        EXPECT_FALSE(showsImage(view, std::string(kFolder) + pic)) << pic;
    EXPECT_TRUE(showsImage(view, "images/minigames/common/invert_iphone.png"));
    EXPECT_TRUE(game().startButton()->isVisible);
    EXPECT_TRUE(game().panel()->isVisible) << "the first panel stays in front until Okay";
    EXPECT_EQ(view.children().back().get(), game().panel().get());
    for (float t : {30.0f, 200.0f, 350.0f}) {
        (*app)->tilt(t);
        (*app)->advance(3 * kFrame);
        EXPECT_NEAR(game().hint()->rotation, t, 1e-3) << t;
    }
    // Upright and upside down are outside the window: the hint keeps its last turn.
    for (float t : {0.0f, 180.0f}) {
        (*app)->tilt(t);
        (*app)->advance(3 * kFrame);
        EXPECT_NEAR(game().hint()->rotation, 350, 1e-3) << t;
    }
    // Okay only slides the panel away.
    ASSERT_TRUE((*app)->tapText(L("Okay")));
    (*app)->advance(600);
    EXPECT_EQ((*app)->scene(), Scenes::minigameMixing);
    EXPECT_FLOAT_EQ(game().panel()->x, -1.5f * app->ctx().globals.W);
}

TEST_F(MixSample, TurningIsJudgedByItsTotalAtTimeUp) {
    struct Case {
        int swings;  ///< 0: the device stays upright throughout
        double band;
        const char *feedback, *prompt, *sample;
    };
    const Case cases[] = {
        {0, 0, "TILT_SLOW", "RUINED_TOO_SLOW", "sample3.png"},
        {14, 0, "TILT_SLOW", "RUINED_TOO_SLOW", "sample3.png"},    // 2240
        {15, 1, "TILT_BEST", "INVERT_180_REPEAT", "sample1.png"},  // 2400 exactly
        {40, 1, "TILT_BEST", "INVERT_180_REPEAT", "sample1.png"},  // 6400 exactly
        {41, 0, "TILT_FAST", "RUINED_TOO_FAST", "sample2.png"},    // 6560
        {120, 0, "TILT_FAST", "RUINED_TOO_FAST", "sample2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swings);
        open();
        toInverting(6);
        if (c.swings > 0) (*app)->tilt(kLow);
        (*app)->advance(100);
        pressStart();
        const double started = (*app)->now();
        EXPECT_FALSE(game().hint());
        ASSERT_TRUE(game().timer());
        EXPECT_TRUE(showsImage(game().view(), std::string(kFolder) + "sample1.png"));
        EXPECT_TRUE(showsImage(game().view(), std::string(kFolder) + "syringe_markings.png"));
        swing(c.swings);
        EXPECT_DOUBLE_EQ(game().rotation(), c.swings * kSwing);
        // The visible sample stays upright; the hidden copy turns.
        EXPECT_FLOAT_EQ(game().turner()->rotation, c.swings == 0 ? 0 : game().tilt());
        (*app)->advance(started + 30000 - (*app)->now() - 2 * kFrame);
        EXPECT_FALSE(game().finished());
        EXPECT_TRUE(game().timer()->isVisible);
        waitForTimeUp(started);
        EXPECT_TRUE(game().finished());
        EXPECT_FALSE(game().timer()->isVisible);
        EXPECT_DOUBLE_EQ(stored(), 1 + c.band);
        EXPECT_EQ(prompt(), L(c.prompt));
        EXPECT_TRUE((*app)->showsText(L(c.band == 1 ? "Excellent" : "Poor")));
        EXPECT_TRUE((*app)->showsText(L(c.feedback)));
        for (const char* pic : {"sample1.png", "sample2.png", "sample3.png"})
            EXPECT_EQ(showsImage(game().view(), std::string(kFolder) + pic), std::string(pic) == c.sample)
                << pic;
    }
}

TEST_F(MixSample, ArrowKeysAloneCanMixItWell) {
    // A desktop without a sensor: the held arrow stands for the turning device.
    // Held for half of the thirty seconds it mixes well, and held throughout
    // it does not yet shake the sample.
    for (const double heldMs : {15000.0, 30000.0}) {
        SCOPED_TRACE(heldMs);
        open();
        HeldKeys keys;
        // From here on only the keys move the device (the harness's own tilt is gone).
        (*app)->rt().accelerometer.setSource(std::make_unique<KeyMotion>([&keys] { return keys; }));
        toInverting(8);
        pressStart();
        const double started = (*app)->now();
        keys.right = true;
        (*app)->advance(heldMs);
        keys.right = false;
        waitForTimeUp(started);
        EXPECT_TRUE(game().finished());
        EXPECT_DOUBLE_EQ(stored(), 1 + 1) << "turned through " << game().rotation();
        EXPECT_TRUE((*app)->showsText(L("TILT_BEST")));
    }
}

TEST_F(MixSample, TurningDuringTheIntroDoesNotCountButSetsTheStartingAngle) {
    open();
    toInverting();
    swing(31);  // 4960 degrees before Start, ending on the high tilt
    pressStart();
    const double started = (*app)->now();
    (*app)->advance(200);
    EXPECT_DOUBLE_EQ(game().rotation(), 0) << "held still at the tilt the intro ended on";
    // From the high tilt: 40 swings, low first.
    float t = kLow;
    for (int i = 0; i < 40; ++i, t = t == kHigh ? kLow : kHigh) {
        (*app)->tilt(t);
        (*app)->advance(60);
    }
    EXPECT_DOUBLE_EQ(game().rotation(), 6400);
    waitForTimeUp(started);
    EXPECT_TRUE((*app)->showsText(L("TILT_BEST")));
}

TEST_F(MixSample, BothSidesFoldAlikeAndLyingFlatCountsNothing) {
    open();
    toInverting();
    pressStart();
    // Tilted 30 to one side, 30 to the other, lying flat, then nearly upside down.
    (*app)->tilt(30);
    (*app)->advance(100);
    EXPECT_DOUBLE_EQ(game().rotation(), 30);
    (*app)->tilt(330);
    (*app)->advance(100);
    EXPECT_DOUBLE_EQ(game().rotation(), 30);
    (*app)->gravity(0, 0);  // lying flat reads as exactly 180: outside the window
    (*app)->advance(100);
    EXPECT_DOUBLE_EQ(game().rotation(), 30);
    (*app)->tilt(150);
    (*app)->advance(100);
    EXPECT_DOUBLE_EQ(game().rotation(), 150);
}

// ---- the whole game -----------------------------------------------------------------------

TEST_F(MixSample, AWholePlayStoresTheSumAndTheLastOkayLeadsToTheResults) {
    for (bool practice : {false, true}) {
        SCOPED_TRACE(practice);
        Params params = Params::object();
        if (practice) params = {{"practiceMode", true}, {"practiceScene", "appdata.main.practice.main"}};
        // What an earlier play stored does not survive the new scene.
        preset = {{"minigame_2", 2}, {"currRound", 1}};
        open(kIphone5, params, true);
        EXPECT_EQ(app->ctx().gamestate.get("currRound", 0).get<int>(), 2);
        EXPECT_DOUBLE_EQ(stored(), 0);
        EXPECT_EQ(prompt(), L("FINGERTIP_SWIPE"));
        EXPECT_EQ(app->ctx().globals.navigationBar->title()->text(), L("Sample Mixing"));

        toInverting(13);  // good
        EXPECT_DOUBLE_EQ(stored(), 0.5);
        (*app)->tilt(kLow);
        (*app)->advance(100);
        pressStart();
        const double started = (*app)->now();
        swing(20);  // 3200: well mixed
        waitForTimeUp(started);
        EXPECT_DOUBLE_EQ(stored(), 1.5);
        ASSERT_TRUE((*app)->tapText(L("Okay")));
        (*app)->advance(600);
        EXPECT_EQ((*app)->scene(), Scenes::results);
        EXPECT_EQ(resultsParams.value("practiceMode", !practice), practice);
    }
}

// ---- layout and pictures ------------------------------------------------------------------

TEST_F(MixSample, EachDeviceDrawsBuiltPicturesInTheirPlaces) {
    OXYRA_LOAD_BUILT_ART(manifest, manifestPaths());
    const std::set<std::string> expected = {
        "images/minigames/common/swipe_hand.png",          "images/minigames/mix_sample/palm.png",
        "images/minigames/mix_sample/sample_roll.png",     "images/minigames/mix_sample/palm_dashed.png",
        "images/minigames/common/invert_iphone.png",       "images/minigames/mix_sample/sample1.png",
        "images/minigames/mix_sample/sample2.png",         "images/minigames/mix_sample/sample3.png",
        "images/minigames/mix_sample/syringe_markings.png"};
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        // Once ruined too slow, once too fast: between them every picture is shown.
        for (int swings : {0, 50}) {
            open(d, Params::object(), true);
            const auto& g = app->ctx().globals;
            SCOPED_TRACE(g.DEVICE);
            const bool ipad = g.DEVICE == "ipad";
            EXPECT_FLOAT_EQ(game().prompt()->y, 110);
            EXPECT_FLOAT_EQ(game().prompt()->style().size, 13);
            EXPECT_FLOAT_EQ(game().panel()->children().front()->y, ipad ? 50 : 55);
            (*app)->dump();  // draws what is on screen: the intro
            pressStart();
            EXPECT_FLOAT_EQ(game().roll()->x, g.halfW + 15);
            EXPECT_FLOAT_EQ(game().roll()->y, g.halfH + 35);
            (*app)->dump();
            toInverting();
            EXPECT_FLOAT_EQ(game().prompt()->y, g.DEVICE == "iphone5" ? 110 : 90);
            (*app)->tilt(kLow);
            (*app)->advance(600);
            (*app)->dump();
            pressStart();
            const double started = (*app)->now();
            swing(swings);
            (*app)->dump();
            waitForTimeUp(started);
            ASSERT_TRUE(game().finished());
            (*app)->dump();  // the ruined sample, under the panel
            ASSERT_TRUE((*app)->tapText(L("Okay")));
            (*app)->advance(600);
            EXPECT_TRUE((*app)->canvas().missingImages().empty())
                << "placeholder for " << *(*app)->canvas().missingImages().begin();
            std::set<std::string> drawn;
            for (const auto& p : (*app)->canvas().requestedImages()) {
                EXPECT_TRUE(manifest.at(g.DEVICE).count(p))
                    << p << " is not in the manifest for " << g.DEVICE;
                if (expected.count(p)) drawn.insert(p);
            }
            for (const auto& p : expected) {
                if (p.find(swings == 0 ? "sample2" : "sample3") == std::string::npos) {
                    EXPECT_TRUE(drawn.count(p)) << p << " was never drawn";
                }
            }
        }
    }
}

}  // namespace
}  // namespace oxyra::testing
