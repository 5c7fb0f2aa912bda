// The take-a-sample game as a player meets it: the plunger drag, the puncture
// by tilt and tap, the bubbles against the countdown, the feedback of each
// step, the score, and the way on to the results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/minigames/take_a_sample.hpp"
#include "support/app_harness.hpp"
#include "support/manifest.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing {
namespace {

using appdata::minigames::TakeASample;
// The scene's registered name: open() goes to it and game() looks it up, so both follow this one
// string.
constexpr const char* kSample = "appdata.main.minigames.take_a_sample";
constexpr const char* kResults = "appdata.main.results.main";
// One frame at 60 per second, about 16.7 ms. Waits add a few of these because a change that falls
// due between two frames shows only at the next one.
constexpr double kFrame = 1000.0 / 60.0;
/// From a step's result to its panel in place: the panel's delay and its slide.
constexpr double kPanelShown = 750 + 500 + 2 * kFrame;
/// From a step's result to the next step's intro.
constexpr double kNextIntro = 1500 + 2 * kFrame;

/// Stands for the results scene and keeps the parameters it was opened with.
struct ResultsStandIn : Scene {
    explicit ResultsStandIn(std::vector<Params>& seen) : opened(seen) {}
    void create(const Params& p) override { opened.push_back(p); }
    std::vector<Params>& opened;
};

class SampleGame : public ::testing::Test {
protected:
    void open(Params params = Params::object(), Device device = kIphone5) {
        app = std::make_unique<AppHarness>(device);
        (*app)->start();
        (*app)->advance(1000);
        // Start-up registers the app's scenes; ours, where it is not one of them yet, and a stand-in for the
        // results.
        auto& scenes = (*app)->rt().scenes;
        if (!scenes.isRegistered(kSample))
            scenes.registerScene(kSample, [&ctx = app->ctx()] { return std::make_unique<TakeASample>(ctx); });
        scenes.registerScene(kResults, [this] { return std::make_unique<ResultsStandIn>(results); });
        app->ctx().gamestate.set("minigame_1", 2.5);  // an earlier play
        app->ctx().gamestate.set("currRound", 3);
        if (!language.empty()) app->ctx().globals.LANGUAGE = language;
        ASSERT_TRUE(scenes.gotoScene(kSample, {Slide::Left, 500, std::move(params)}));
        (*app)->advance(600);
        ASSERT_EQ((*app)->scene(), kSample);
    }
    TakeASample& game() { return static_cast<TakeASample&>(*(*app)->rt().scenes.find(kSample)); }
    std::string L(const std::string& key) { return appdata::helper::L(app->ctx(), key); }
    double score() { return app->ctx().gamestate.get("minigame_1", -1).get<double>(); }
    std::string prompt() { return game().prompt()->text(); }
    void start() {
        ASSERT_TRUE(game().startButton()->isVisible);
        startedAt = (*app)->now();
        (*app)->tapNode(*game().startButton());
        (*app)->frame();
    }
    /// Runs frames up to this long after the latest Start.
    void waitUntil(double msAfterStart) {
        while ((*app)->now() < startedAt + msAfterStart - 1e-6) (*app)->frame();
    }
    void okay() {
        (*app)->tapNode(*game().okayButton());
        (*app)->frame();
    }
    /// The feedback panel is in place with this title and text.
    void expectPanel(const std::string& titleKey, const std::string& textKey) {
        EXPECT_TRUE(game().panel()->isVisible);
        EXPECT_FLOAT_EQ(game().panel()->x, 0);
        EXPECT_TRUE((*app)->showsText(L(titleKey))) << titleKey;
        EXPECT_TRUE((*app)->showsText(L(textKey))) << textKey;
    }

    /// Takes the plunger by its handle, moves it `distance` up in a few moves, lets go.
    void pull(float distance) {
        // Needs the plunger on stage, so only after step 1's Start. Up is towards smaller y: the
        // grip is 5 below the picture's top edge, with y taken as its centre.
        auto& plunger = *game().plunger();
        const float x = plunger.x, y = plunger.y - plunger.height() / 2 + 5;
        (*app)->press(x, y);
        // Four equal moves, each after a frame: pull(40) passes 10, 20, 30 and 40 above the grip.
        // The finger also drifts 1 to 4 sideways, which lets the band test show that the plunger's
        // x stays put. A negative distance drags downwards.
        for (int i = 1; i <= 4; ++i) {
            (*app)->frame();
            (*app)->move(x + static_cast<float>(i), y - distance * static_cast<float>(i) / 4);
        }
        (*app)->release(x + 4, y - distance);
        (*app)->frame();
    }
    /// Reads the panel, dismisses it and waits for the next intro.
    void toNextIntro() {
        (*app)->advance(kPanelShown);
        // The panel is in place after 1250 ms and the next intro is due 1500 ms after the result,
        // so 250 ms remain once Okay is tapped. Call this right after the action that ends a step.
        okay();
        (*app)->advance(kNextIntro - kPanelShown);
    }
    /// Plays step 1 with a pull and waits for step 2's intro.
    void toPuncture(float distance = 37) {
        // The default of 37 lies in the best band, so step 1 adds 1 to the score. A distance of 0
        // adds nothing, which leaves the score of step 2 to be read alone.
        start();
        pull(distance);
        toNextIntro();
        ASSERT_EQ(game().step(), "tilt_step");
    }
    /// Taps the syringe and holds each tilt over one sample's second.
    void puncture(const std::vector<float>& tilts) {
        (*app)->tapNode(*game().sampleSyringe());
        // Starts the five seconds of sampling. Each tilt is set 100 ms into its second and held
        // for the other 900 ms, so it is settled when that second's sample is taken. The two
        // frames at the end let the fifth sample and the result come through.
        for (float t : tilts) {
            (*app)->advance(100);
            (*app)->tilt(t);
            (*app)->advance(900);
        }
        (*app)->advance(2 * kFrame);
    }
    /// Plays step 2 at 45 degrees and waits for step 3's intro.
    void toBubbles() {
        // Leaves a score of 2, one point from each of the first two steps; the bubble test adds
        // its own band to that.
        toPuncture();
        (*app)->tilt(45);
        // The syringe ignores taps in the first 250 ms after Start, hence the 300 ms wait before
        // the puncture.
        start();
        (*app)->advance(300);
        puncture({45, 45, 45, 45, 45});
        toNextIntro();
        ASSERT_EQ(game().step(), "bubble_step");
    }
    /// Taps the screen (away from any button and picture) at these times after Start.
    void tapAt(const std::vector<double>& times) {
        // The times must ascend, because waitUntil() only runs forward: a time already past taps
        // at once. A tap asked for at 0 therefore comes one frame after Start, as start() has run
        // that frame.
        for (double t : times) {
            waitUntil(t);
            (*app)->tap(40, 150);
        }
    }

    double startedAt = 0;
    std::string language;  ///< the player's language, when not the default
    std::vector<Params> results;
    std::unique_ptr<AppHarness> app;
};

// The last time is first + 200 * (n - 1): from 300 with 15 taps they run from 300 to 3100 ms.
std::vector<double> every200From(double first, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(first + 200.0 * i);
    return out;
}

// Plays one whole game with best results, once normally and once in practice mode, and checks at
// each step what is shown, what is gone and when the score changes.
TEST_F(SampleGame, ThreeStepsInOrderEachWithItsPromptAndScoreThenOkayLeadsToTheResults) {
    const struct {
        Params params;
        bool practice;
    } cases[] = {{Params::object(), false}, {{{"practiceMode", true}, {"practiceScene", "somewhere"}}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.dump());
        // The list outlives the harness of the previous case, so it is emptied for the check on
        // exactly one opening below.
        results.clear();
        open(c.params);
        EXPECT_EQ(score(), 0);  // reset on creation, whatever was there
        EXPECT_EQ(app->ctx().gamestate.get("currRound", 0).get<int>(), 1);
        EXPECT_EQ(app->ctx().globals.navigationBar->title()->text(), L("Sample Taking"));

        EXPECT_EQ(game().step(), "plunger_step");
        EXPECT_EQ(prompt(), L("PULL_BACK_PLUNGER"));
        EXPECT_FALSE(game().plunger());  // only the hint until Start
        start();
        EXPECT_EQ(prompt(), "");
        EXPECT_FALSE(game().startButton()->isVisible);
        EXPECT_FALSE(showsImage(game().view(), "images/minigames/take_a_sample/drag_plunger.png"));
        pull(37);
        EXPECT_EQ(score(), 1);  // at once, before the panel
        EXPECT_FALSE(game().panel()->isVisible);
        (*app)->advance(kPanelShown);
        expectPanel("Excellent", "DRAG_BEST");
        okay();  // slides the panel away; the game goes on
        (*app)->advance(kNextIntro - kPanelShown);
        EXPECT_EQ((*app)->scene(), kSample);

        EXPECT_EQ(game().step(), "tilt_step");
        EXPECT_EQ(prompt(), L("TILT_TO_PUNCTURE"));
        // The plunger is gone by the time the next intro stands, so a reference to it must not be
        // kept past step 1.
        EXPECT_FALSE(game().plunger());
        EXPECT_FALSE(showsImage(game().view(), "images/minigames/take_a_sample/syringe.png"));
        (*app)->tilt(45);
        start();
        EXPECT_EQ(prompt(), L("TAP_TO_TAKE_SAMPLE"));
        (*app)->advance(300);
        EXPECT_EQ(game().readout()->text(), "45 " + L("degrees"));
        // Five samples of 45 have a mean of 45, in the best band. The point counts straight after
        // the fifth sample, before the panel comes.
        puncture({45, 45, 45, 45, 45});
        EXPECT_EQ(score(), 2);
        (*app)->advance(kPanelShown);
        expectPanel("Excellent", "SAMPLE_BEST");
        (*app)->advance(kNextIntro - kPanelShown);  // the panel stays up over the next intro

        EXPECT_EQ(game().step(), "bubble_step");
        EXPECT_EQ(prompt(), L("TAP_BUBBLES"));
        // During the intro the syringe group still exists but is hidden; the Start below drops it,
        // and from then on the accessor returns null.
        EXPECT_FALSE(game().syringeGroup()->isVisible);
        // Closes step 2's panel, which was left up on purpose to show that the next intro comes
        // without Okay. The 600 ms cover the 500 ms slide before Start is tapped.
        okay();
        (*app)->advance(600);
        start();
        EXPECT_EQ(prompt(), L("FLICK_SYRINGE"));
        EXPECT_FALSE(game().syringeGroup());
        EXPECT_FALSE(game().needle());
        ASSERT_TRUE(game().timer());
        tapAt(every200From(300, 15));
        // The last of the 15 taps falls at 3100 ms, but the outcome is read once the five-second
        // countdown has run out, with two frames to spare.
        waitUntil(5000 + 2 * kFrame);
        EXPECT_TRUE(game().finished());
        EXPECT_EQ(score(), 3);
        (*app)->advance(kPanelShown);
        expectPanel("Excellent", "BUBBLE_BEST");
        (*app)->advance(2000);
        EXPECT_EQ((*app)->scene(), kSample);  // only Okay leads on
        okay();
        (*app)->advance(600);
        EXPECT_EQ((*app)->scene(), kResults);
        ASSERT_EQ(results.size(), 1u);
        // Compares the whole object, so practiceMode must be there even when the game was opened
        // without it, and practiceScene must not be passed on.
        EXPECT_EQ(results[0], Params({{"practiceMode", c.practice}}));
    }
}

TEST_F(SampleGame, PlungerPullIsBandedAtTheReleaseAndAMissSaysWhichWay) {
    const struct {
        float drag, pulled;
        double band;
        const char *title, *text, *way;  ///< way: the direction of a miss, null for a hit
    } cases[] = {
        {0, 0, 0, "Poor", "DRAG_POOR", "DRAG_TOO_SHORT"},
        {-30, 0, 0, "Poor", "DRAG_POOR", "DRAG_TOO_SHORT"},  // never below its start
        {26.5f, 26.5f, 0, "Poor", "DRAG_POOR", "DRAG_TOO_SHORT"},
        {27, 27, 0.5, "Good", "DRAG_GOOD", "DRAG_TOO_SHORT"},
        {34.5f, 34.5f, 0.5, "Good", "DRAG_GOOD", "DRAG_TOO_SHORT"},
        {35, 35, 1, "Excellent", "DRAG_BEST", nullptr},
        {40, 40, 1, "Excellent", "DRAG_BEST", nullptr},
        {40.5f, 40.5f, 0.5, "Good", "DRAG_GOOD", "DRAG_TOO_FAR"},
        {47, 47, 0.5, "Good", "DRAG_GOOD", "DRAG_TOO_FAR"},
        {47.5f, 47.5f, 0, "Poor", "DRAG_POOR", "DRAG_TOO_FAR"},
        {90, 59.2f, 0, "Poor", "DRAG_POOR", "DRAG_TOO_FAR"},  // all the way: 0.4 of its height
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drag);
        open();
        start();
        const float from = game().plunger()->y;
        pull(c.drag);
        EXPECT_FLOAT_EQ(game().plunger()->y, from - c.pulled);
        EXPECT_FLOAT_EQ(game().plunger()->x, app->ctx().globals.halfW);  // never sideways
        EXPECT_EQ(score(), c.band);
        (*app)->advance(kPanelShown);
        EXPECT_TRUE((*app)->showsText(L(c.title)));
        // The way it missed, on a line of its own under the advice.
        EXPECT_TRUE((*app)->showsText(c.way ? L(c.text) + "\n" + L(c.way) : L(c.text)));
    }
    // In the player's language.
    language = "german";
    open();
    start();
    pull(30);
    (*app)->advance(kPanelShown);
    EXPECT_TRUE((*app)->showsText(L("DRAG_GOOD") + "\nSie haben zu wenig gezogen."));
}

TEST_F(SampleGame, PlungerMovesOnlyWhenTakenAndOnlyOnce) {
    open();
    start();
    // This reference is good only until step 2's intro, 1500 ms after the result. The checks after
    // the pulls run within a few frames of it.
    auto& plunger = *game().plunger();
    const float from = plunger.y;
    // A drag beside the plunger does nothing.
    (*app)->drag(plunger.x + 50, from - 60, plunger.x + 50, from - 100, 200);
    EXPECT_FLOAT_EQ(plunger.y, from);
    EXPECT_EQ(game().step(), "plunger_step");
    EXPECT_FALSE(game().panel()->isVisible);
    (*app)->advance(2000);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(game().step(), "plunger_step");  // no time limit: it waits

    pull(36);
    EXPECT_EQ(score(), 1);
    // pull() grips the plunger where it now stands. Were this attempt counted, the plunger would
    // end 46 above its start and the band would drop to 0.5, so both checks below would notice it.
    pull(10);  // a second attempt
    EXPECT_FLOAT_EQ(plunger.y, from - 36);
    EXPECT_EQ(score(), 1);
}

// Rounding up comes before the banding and can decide it: 47.2 becomes 48 and falls from the best
// band to the middle one, while 41.2 becomes 42 and is still best.
TEST_F(SampleGame, PunctureAngleIsTheMeanOfFiveSamplesRoundedUp) {
    const struct {
        // One tilt per sample, in the order taken. Angles past 180 count as leaning to the other
        // side: 315 is read as 360 - 315 = 45. In the frozen case the mean is (45 * 3 + 70 * 2) /
        // 5 = 55, which shows that the samples ignore the freeze.
        std::vector<float> tilts;
        int angle;
        double band;
        const char *title, *text;
    } cases[] = {
        {{45, 45, 45, 45, 45}, 45, 1, "Excellent", "SAMPLE_BEST"},
        {{41, 41, 41, 41, 42}, 42, 1, "Excellent", "SAMPLE_BEST"},  // 41.2
        {{47, 47, 47, 47, 47}, 47, 1, "Excellent", "SAMPLE_BEST"},
        {{47, 47, 47, 47, 48}, 48, 0.5, "Good", "SAMPLE_GOOD"},  // 47.2
        {{35, 35, 35, 35, 35}, 35, 0.5, "Good", "SAMPLE_GOOD"},
        {{55, 55, 55, 55, 55}, 55, 0.5, "Good", "SAMPLE_GOOD"},
        {{34, 34, 34, 34, 34}, 34, 0, "Poor", "SAMPLE_POOR"},
        {{56, 56, 56, 56, 56}, 56, 0, "Poor", "SAMPLE_POOR"},
        // Beyond the window the syringe freezes but the samples record the true angle.
        {{45, 45, 45, 70, 70}, 55, 0.5, "Good", "SAMPLE_GOOD"},
        {{70, 70, 70, 70, 70}, 70, 0, "Poor", "SAMPLE_POOR"},
        {{120, 120, 120, 120, 120}, 120, 0, "Poor", "SAMPLE_POOR"},
        // Either side counts the same.
        {{315, 315, 315, 315, 315}, 45, 1, "Excellent", "SAMPLE_BEST"},
        {{30, 330, 30, 330, 30}, 30, 0, "Poor", "SAMPLE_POOR"},
        {{0, 0, 0, 0, 0}, 0, 0, "Poor", "SAMPLE_POOR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        open();
        // Without points from step 1 the score checked below is the band of the puncture alone.
        toPuncture(0);  // step 1 scores 0
        start();
        (*app)->advance(300);
        puncture(c.tilts);
        ASSERT_EQ(game().samples().size(), 5u);
        std::string text = L("Sample taken at FINAL_AVG degrees");
        // The translated sentence must hold the nine characters FINAL_AVG. Without them find()
        // returns npos and replace() throws, so the test fails there instead of comparing a wrong
        // text.
        text.replace(text.find("FINAL_AVG"), 9, std::to_string(c.angle));
        EXPECT_EQ(prompt(), text);
        EXPECT_FALSE(game().readout()->isVisible);
        EXPECT_EQ(score(), c.band);
        (*app)->advance(kPanelShown);
        expectPanel(c.title, c.text);
    }
}

TEST_F(SampleGame, SyringeNeedleAndReadoutFollowTheTiltOnlyInsideTheWindow) {
    open();
    toPuncture();
    // Only the intro has this hint, and it is held here so that its rotation can be read after the
    // tilt.
    const NodePtr hint = game().rotationTarget();
    ASSERT_TRUE(hint);
    (*app)->tilt(20);
    (*app)->advance(100);
    EXPECT_NEAR(hint->rotation, 20, 1e-3);  // the intro's hint sways already
    (*app)->tilt(0);                        // upright lies outside the window
    (*app)->advance(100);
    start();
    EXPECT_EQ(game().readout()->text(), "0 " + L("degrees"));
    // The order matters, because a tilt outside the window keeps the last one inside it: after
    // 59.5 the tilts 70, 0, 180 and 290 all leave 59.5 and "60". Then 301, a lean of 59 to the
    // other side, is followed again. The readout rounds up, so 44.2 shows as 45.
    const struct {
        float tilt, rotation;
        const char* readout;
    } steps[] = {
        {20, 20, "20"},     {340, 340, "20"},   {59.5f, 59.5f, "60"}, {70, 59.5f, "60"},    {0, 59.5f, "60"},
        {180, 59.5f, "60"}, {290, 59.5f, "60"}, {301, 301, "59"},     {44.2f, 44.2f, "45"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tilt);
        (*app)->tilt(s.tilt);
        (*app)->advance(100);
        EXPECT_NEAR(game().syringeGroup()->rotation, s.rotation, 1e-3);
        // Needle and syringe must turn as one, while the artery under them stays still.
        EXPECT_FLOAT_EQ(game().needle()->rotation, game().syringeGroup()->rotation);
        EXPECT_FLOAT_EQ(game().artery()->rotation, 0);
        EXPECT_EQ(game().readout()->text(), std::string(s.readout) + " " + L("degrees"));
    }
}

TEST_F(SampleGame, SyringeTakesTheFirstTapFrom250msAfterStartAndFillsOverFiveSeconds) {
    // On this device the tap on Start hits the spot where the syringe appears, the very case the
    // 250 ms guard is for. The explicit tap that follows comes at about 217 ms and must be ignored
    // too.
    open(Params::object(), kIphone);  // the Start button lies over the syringe here
    toPuncture();
    start();  // its own tap lands on the syringe (held upright: nothing turns)
    (*app)->advance(200);
    (*app)->tapNode(*game().sampleSyringe());
    EXPECT_EQ(prompt(), L("TAP_TO_TAKE_SAMPLE"));
    (*app)->advance(3000);
    EXPECT_TRUE(game().samples().empty());  // no time limit either

    auto& column = *game().bloodColumn();
    // Bounds before the first accepted tap: 20 high, with the lower edge 80 above the bottom of
    // the screen. Growing by scale must leave that lower edge where it is.
    const Bounds before = column.contentBounds();
    EXPECT_FLOAT_EQ(before.yMax, app->ctx().globals.H - 80);
    EXPECT_FLOAT_EQ(before.yMax - before.yMin, 20);
    (*app)->tapNode(*game().sampleSyringe());
    EXPECT_EQ(prompt(), L("PUNCTURE_ARTERY_45_DEG"));
    (*app)->advance(2500);
    // Halfway through the five seconds the scale is 1 + 9 * 0.5 = 5.5. One frame changes it by
    // about 0.03, so the tolerance of 0.1 allows for some three frames.
    EXPECT_NEAR(column.yScale, 5.5, 0.1);      // linear, from 1 to 10
    (*app)->tapNode(*game().sampleSyringe());  // later taps change nothing
    (*app)->advance(2500 - 3 * kFrame);
    // At about 4950 ms only four samples exist; the four frames that follow pass 5000 ms and bring
    // the fifth. The two checks together pin the sample to the end of its second.
    EXPECT_EQ(game().samples().size(), 4u);
    (*app)->advance(4 * kFrame);
    EXPECT_EQ(game().samples().size(), 5u);
    EXPECT_EQ(game().samples()[0], 0);  // upright
    const Bounds after = column.contentBounds();
    // Ten times the first height of 20.
    EXPECT_NEAR(after.yMax - after.yMin, 200, 1e-3);
    EXPECT_NEAR(after.yMax, before.yMax, 1e-3);  // it grew upwards
    (*app)->advance(3000);
    EXPECT_EQ(game().samples().size(), 5u);
}

// A tap counts from 250 ms after Start until the countdown ends at 5000 ms, and each counted tap
// removes one of the 15 bubbles. There is no middle band: a single bubble left scores 0.
TEST_F(SampleGame, BubblesNeedFifteenCountedTapsBeforeTimeIsUp) {
    const struct {
        const char* name;
        std::vector<double> taps;  // ms after Start
        // Bubbles still there at the end. Sixteen taps from 0 on lose those at 0 and 200 ms, so 14
        // count and one bubble stays; of 15 taps from 2300 on, the one at 2300 + 14 * 200 = 5100
        // ms is too late.
        std::size_t left;
        double band;
        const char *title, *text;
    } cases[] = {
        {"fifteen", every200From(300, 15), 0, 1, "Excellent", "BUBBLE_BEST"},
        {"fourteen", every200From(300, 14), 1, 0, "Poor", "BUBBLE_POOR"},
        {"twenty", every200From(260, 20), 0, 1, "Excellent", "BUBBLE_BEST"},
        {"two too early", every200From(0, 16), 1, 0, "Poor", "BUBBLE_POOR"},     // at 0 and 200 ms
        {"last too late", every200From(2300, 15), 1, 0, "Poor", "BUBBLE_POOR"},  // the 15th at 5100 ms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        toBubbles();
        start();
        ASSERT_EQ(game().bubbles().size(), 15u);
        tapAt(c.taps);
        // Returns at once in the "last too late" case, whose final tap already lies past this
        // time.
        waitUntil(5000 + 2 * kFrame);
        EXPECT_TRUE(game().finished());
        EXPECT_FALSE(game().timer()->isVisible);
        EXPECT_EQ(game().bubbles().size(), c.left);
        // The first two steps brought 2 points.
        EXPECT_EQ(score(), 2 + c.band);
        for (int i = 0; i < 3; ++i)
            (*app)->tap(40, 150), (*app)->advance(100);  // after time-up nothing counts
        EXPECT_EQ(game().bubbles().size(), c.left);
        (*app)->advance(kPanelShown);
        expectPanel(c.title, c.text);
    }
}

TEST_F(SampleGame, BubblesStartLowInTheSyringeUnderItsMarkingsAndRise95) {
    open();
    toBubbles();
    (*app)->tapNode(*game().startButton());  // and look before they move
    // A copy of the list, so that the bubble burst further down can still be examined after the
    // game has dropped it. The button is tapped directly above because start() would run a frame
    // and move the bubbles before their starting places are read.
    const auto bubbles = game().bubbles();
    ASSERT_EQ(bubbles.size(), 15u);
    // The syringe picture is centred 15 above the middle of the content area, and the bubbles'
    // heights are checked against that centre.
    const float W = app->ctx().globals.W, syringeY = app->ctx().globals.halfH - 15;
    std::vector<float> startY;
    std::set<float> xs;
    for (const auto& b : bubbles) {
        EXPECT_EQ(b->path(), "images/minigames/take_a_sample/bubble.png");
        EXPECT_GE(b->x, W / 2 - 10);
        EXPECT_LE(b->x, W / 2 + 10);
        EXPECT_EQ(b->x, std::round(b->x));
        EXPECT_GE(b->y, syringeY + 50);
        EXPECT_LE(b->y, syringeY + 80);
        EXPECT_GE(b->alpha, 0.5f);
        EXPECT_LE(b->alpha, 0.75f);
        startY.push_back(b->y);
        xs.insert(b->x);
    }
    EXPECT_GT(xs.size(), 3u);  // scattered, not stacked
    // Under the markings picture, over the syringe.
    const auto& kids = game().view().children();
    // The position among the view's children, where a later child is drawn over an earlier one. A
    // node that is not a direct child gives the number of children, which makes the order checks
    // fail.
    auto at = [&](const Node* n) {
        return std::find_if(kids.begin(), kids.end(), [&](const NodePtr& k) { return k.get() == n; }) -
               kids.begin();
    };
    const auto layer = at(bubbles[0]->parent());
    EXPECT_LT(at(game().bubbleSyringe().get()), layer);
    // Stays -1 if the markings picture is not found, so the last order check fails instead of
    // passing by accident.
    std::ptrdiff_t markings = -1;
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i]->kind() == NodeKind::Image && static_cast<const Image&>(*kids[i]).path() ==
                                                      "images/minigames/take_a_sample/syringe_markings.png")
            markings = static_cast<std::ptrdiff_t>(i);
    EXPECT_GT(markings, layer);

    (*app)->advance(300);
    (*app)->tap(40, 150);  // takes the one made last
    EXPECT_FALSE(bubbles[14]->onStage());
    EXPECT_TRUE(bubbles[13]->onStage());
    (*app)->advance(5000);
    // Bubble 14 was burst on its way and is left out. The others must have risen by exactly 95,
    // each from its own start.
    for (std::size_t i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(bubbles[i]->y, startY[i] - 95) << i;
}

// ---- pictures -------------------------------------------------------------------------

TEST_F(SampleGame, EveryStepDrawsBuiltPicturesAtTheirSizesAndPlaces) {
    OXYRA_LOAD_BUILT_ART(manifest, manifestSizes());
    struct Place {
        std::string path;
        float dx, dy;  // from the centre of the content area
    };
    const std::string ts = "images/minigames/take_a_sample/", common = "images/minigames/common/";
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        open(Params::object(), d);
        const std::string cls = app->ctx().globals.DEVICE;
        SCOPED_TRACE(cls);
        const bool ipad = cls == "ipad";
        const std::string artery = ts + (ipad ? "ipad/artery.png" : "iphone/artery.png");
        const float cx = app->ctx().globals.halfW, cy = app->ctx().globals.halfH;
        std::set<std::string> seen;
        // Every picture under the scene: built, at its manifest size, and where it belongs.
        auto check = [&](const std::vector<Place>& places, float promptY) {
            (*app)->dump();
            EXPECT_FLOAT_EQ(game().prompt()->y, promptY);
            std::set<std::string> shown;
            walk(game().view(), [&](const NodePtr& n) {
                if (n->kind() != NodeKind::Image || !n->effectivelyVisible()) return;
                const auto& img = static_cast<const Image&>(*n);
                shown.insert(img.path());
                seen.insert(img.path());
                const auto it = manifest.at(cls).find(img.path());
                ASSERT_NE(it, manifest.at(cls).end()) << img.path() << " is not in the manifest for " << cls;
                if (img.path().rfind("images/minigames/", 0) != 0) return;  // the frame's buttons
                EXPECT_FLOAT_EQ(img.width(), it->second.first) << img.path();
                EXPECT_FLOAT_EQ(img.height(), it->second.second) << img.path();
            });
            for (const auto& p : places) {
                SCOPED_TRACE(p.path);
                EXPECT_TRUE(shown.count(p.path));
                walk(game().view(), [&](const NodePtr& n) {
                    if (n->kind() != NodeKind::Image || static_cast<const Image&>(*n).path() != p.path)
                        return;
                    const Bounds b = n->contentBounds();
                    EXPECT_FLOAT_EQ((b.xMin + b.xMax) / 2, cx + p.dx);
                    EXPECT_FLOAT_EQ((b.yMin + b.yMax) / 2, cy + p.dy);
                });
            }
        };
        check({{ts + "drag_plunger.png", 0, 10}}, 90);
        start();
        check({{ts + "syringe.png", 0, 50}, {ts + "plunger.png", 0, 50 - 125.5f - 10 + 74}}, 90);
        pull(37);
        toNextIntro();
        check({{common + "tilt_iphone.png", 0, -10}}, 90);
        start();  // upright: nothing turns
        check({{ts + "syringe_mask.png", 0, 30}, {ts + "needle.png", 0, 30}, {artery, 0, 160}},
              ipad ? 70 : 90);
        const Bounds column = game().bloodColumn()->contentBounds();
        EXPECT_FLOAT_EQ(column.yMax, app->ctx().globals.H - (cls == "iphone5" ? 128 : 80));
        EXPECT_FLOAT_EQ((column.xMin + column.xMax) / 2, cx);
        EXPECT_FLOAT_EQ(column.xMax - column.xMin, 40);
        EXPECT_FLOAT_EQ(game().readout()->y, app->ctx().globals.H - 20);
        (*app)->advance(300);
        puncture({45, 45, 45, 45, 45});
        toNextIntro();
        check({{common + "tap_hand.png", 0, -10}}, 90);
        start();
        // The prompt clears the syringe's cap on the 480-high areas.
        check({{ts + "tap_syringe.png", 0, -15}, {ts + "syringe_markings.png", 0, -15}},
              cls == "iphone5" ? 90 : 70);
        const Bounds capTop = game().bubbleSyringe()->contentBounds();
        EXPECT_LT(game().prompt()->contentBounds().yMax, capTop.yMin + 28);
        for (const std::string& p :
             {ts + "drag_plunger.png", ts + "plunger.png", ts + "syringe.png", common + "tilt_iphone.png",
              ts + "syringe_mask.png", ts + "needle.png", artery, common + "tap_hand.png",
              ts + "tap_syringe.png", ts + "syringe_markings.png", ts + "bubble.png"})
            EXPECT_TRUE(seen.count(p)) << p;
        EXPECT_TRUE((*app)->canvas().missingImages().empty())
            << "placeholder for " << *(*app)->canvas().missingImages().begin();
    }
}

}  // namespace
}  // namespace oxyra::testing
