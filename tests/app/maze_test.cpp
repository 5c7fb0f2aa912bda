// The maze as a player meets it: the intro, Start, steering by pushes, the
// beds going out and back, the goal, time running out, and the way on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/minigames/maze.hpp"
#include "appdata/main/minigames/maze_layout.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

using appdata::minigames::MazeGame;
// The name under which the scene is opened and found again; game() relies on it for its cast.
constexpr const char* kMaze = "appdata.main.minigames.maze";
// One frame in milliseconds, at 60 frames a second.
constexpr double kFrame = 1000.0 / 60.0;

// Opens the maze the way the app does, through the scene manager. The harness sits behind a
// pointer so that open() can choose the device; therefore `app->` reaches the harness and
// `(*app)->` the running app inside it.
class Maze : public ::testing::Test {
protected:
    // Has to come first in a test. It lets the menu's entry pass, slides to the maze in 500 ms and
    // waits 600, since scenes take no input during a slide.
    void open(Params params = Params::object(), Device device = kIphone5) {
        app = std::make_unique<AppHarness>(device);
        (*app)->start();
        (*app)->advance(1000);
        // Leaves a 1 behind, so that a score of 0 after opening can only come from the scene's own
        // reset.
        app->ctx().gamestate.set("minigame_3", 1);  // an earlier play
        ASSERT_TRUE((*app)->rt().scenes.gotoScene(kMaze, {Slide::Left, 500, std::move(params)}));
        (*app)->advance(600);
        ASSERT_EQ((*app)->scene(), kMaze);
    }
    // Dereferences what find() gives, so it may be called only while the maze scene exists, that
    // is after open() has succeeded.
    MazeGame& game() { return static_cast<MazeGame&>(*(*app)->rt().scenes.find(kMaze)); }
    // Runs one frame after the tap, which is why the time in the tests is one frame ahead of what
    // they advance.
    void start() {
        ASSERT_TRUE((*app)->tapText("Start"));
        (*app)->frame();
    }
    // The -1 stands for a missing score, which keeps it apart from a lost game's 0.
    double score() { return app->ctx().gamestate.get("minigame_3", -1).get<double>(); }
    std::string L(const std::string& key) { return appdata::helper::L(app->ctx(), key); }
    std::unique_ptr<AppHarness> app;
};

// The scale is 750, as 0.1 gives 75. A push of 0.001 makes 0.75 and is rounded to 1, and to -1 on
// y: the rounding comes before the flip, as a ceiling taken of -0.75 would give 0.
TEST(MazeSteering, PushesBecomeGravityRoundedUpWithOnlyYFlipped) {
    const struct {
        float ix, iy, gx, gy;
    } cases[] = {{0.1f, -0.2f, 75, 150}, {0.001f, 0.001f, 1, -1}, {0, 0, 0, 0}, {-0.1f, 0.2f, -75, -150}};
    for (const auto& c : cases) {
        const Point g = MazeGame::gravityFor(c.ix, c.iy);
        EXPECT_FLOAT_EQ(g.x, c.gx) << c.ix;
        // Adding 0.0f turns the negative zero that flipping a 0 can give into a plain one.
        EXPECT_FLOAT_EQ(g.y + 0.0f, c.gy) << c.iy;
    }
}

// The picture and the collision shapes come from separate sources, so a change to one without the
// other must fail here.
TEST(MazeLayout, WallsGoalBallAndBedsAreThoseThePictureIsDrawnFrom) {
    std::ifstream in(std::string(OXYRA_ART_DIR) + "/maze/walls.json");
    const nlohmann::json art = nlohmann::json::parse(in);
    namespace m = appdata::minigames::maze;
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(art["walls"].size(), m::kWalls.size());
    for (std::size_t i = 0; i < m::kWalls.size(); ++i)
        for (std::size_t v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(art["walls"][i]["points"][v][0].get<float>(), m::kWalls[i][v].x) << i << "," << v;
            EXPECT_FLOAT_EQ(art["walls"][i]["points"][v][1].get<float>(), m::kWalls[i][v].y) << i << "," << v;
        }
    EXPECT_FLOAT_EQ(art["goal"]["centre"][0].get<float>(), m::kGoalCentre.x);
    EXPECT_FLOAT_EQ(art["goal"]["centre"][1].get<float>(), m::kGoalCentre.y);
    EXPECT_FLOAT_EQ(art["ball"]["centre"][0].get<float>(), m::kBallCentre.x);
    EXPECT_FLOAT_EQ(art["ball"]["centre"][1].get<float>(), m::kBallCentre.y);
    // Counts from 0 here, whereas game().bed() counts from 1.
    for (std::size_t b = 0; b < 4; ++b) {
        const auto& bed = art["beds"][b];
        EXPECT_FLOAT_EQ(bed["start"][0].get<float>(), m::kBeds[b].start.x);
        EXPECT_FLOAT_EQ(bed["start"][1].get<float>(), m::kBeds[b].start.y);
        EXPECT_FLOAT_EQ(bed["rotation"].get<float>(), m::kBeds[b].rotation);
        EXPECT_FLOAT_EQ(bed["distance"].get<float>(), m::kBeds[b].distance);
        EXPECT_EQ(bed["axis"] == "y", m::kBeds[b].alongY);
        const std::string first = bed["firstMove"];
        // Down and right are the positive directions, as y grows downwards; the other directions
        // give -1.
        EXPECT_EQ(first == "down" || first == "right" ? 1.0f : -1.0f, m::kBeds[b].firstSign) << first;
    }
}

TEST_F(Maze, IntroThenStartLaysOutTheMazeAndCountsFifteenMinutesDown) {
    open();
    EXPECT_EQ(score(), 0);  // reset when the scene is created
    EXPECT_EQ(app->ctx().gamestate.get("currRound"), 3);
    EXPECT_EQ(game().prompt()->text(), L("MAZE_PROMPT"));
    EXPECT_EQ(app->ctx().globals.navigationBar->title()->text(), L("Sample Delivery"));
    EXPECT_EQ(game().ball(), nullptr);
    start();
    ASSERT_NE(game().ball(), nullptr);
    // All the walls together form one body, which makes seven in total.
    EXPECT_EQ(game().world().bodyCount(), 1u + 1u + 1u + 4u);  // walls, goal, ball, beds
    EXPECT_EQ(game().minutes()->text(), "15 " + L("Mins"));
    EXPECT_FALSE(game().timer()->label()->isVisible);
    (*app)->advance(3000);
    // A shown minute lasts one second, so 3 seconds take 15 down to 12.
    EXPECT_EQ(game().minutes()->text(), "12 " + L("Mins"));
    (*app)->tap(160, 500);  // a second Start does nothing: the step began once
    EXPECT_EQ(game().world().bodyCount(), 7u);
}

TEST_F(Maze, BedsGoOutAndAlwaysComeBackToTheirStart) {
    open();
    start();
    const Point c = game().mazeCentre();
    // Bed 2 swings between x -20 and -9, bed 4 between 35 and -63 (maze coordinates).
    (*app)->advance(2500);
    EXPECT_NEAR(game().bed(2)->x - c.x, -9, 1);
    EXPECT_NEAR(game().bed(4)->x - c.x, -63, 1);
    EXPECT_NEAR(game().bed(1)->y - c.y, 61, 1);
    EXPECT_NEAR(game().bed(3)->y - c.y, 1, 1);
    (*app)->advance(2500);
    EXPECT_NEAR(game().bed(2)->x - c.x, -20, 1);
    EXPECT_NEAR(game().bed(4)->x - c.x, 35, 1);
    EXPECT_NEAR(game().bed(1)->y - c.y, 1, 1);
    EXPECT_NEAR(game().bed(3)->y - c.y, 50, 1);
}

namespace m = appdata::minigames::maze;

/// A rectangle on the screen axes, in maze coordinates.
struct Box {
    float x0, y0, x1, y1;
};
Box boxOf(const std::array<Point, 4>& wall) {
    Box b{wall[0].x, wall[0].y, wall[0].x, wall[0].y};
    for (const Point& p : wall)
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
}
/// A bed's rectangle with its centre at `along` on its axis.
Box bedAt(const m::Bed& bed, float along) {
    const bool upright = static_cast<int>(bed.rotation) % 180 == 0;
    const float hw = (upright ? m::kBedW : m::kBedH) / 2, hh = (upright ? m::kBedH : m::kBedW) / 2;
    const Point c = bed.alongY ? Point{bed.start.x, along} : Point{along, bed.start.y};
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

TEST(MazeLayout, EveryBedStopsABallsWidthShortOfTheWallsAhead) {
    // Each wall is taken as its bounding box, a little larger than the wall: a
    // gap measured to the box is never more than the gap to the wall.
    for (const m::Bed& bed : m::kBeds) {
        SCOPED_TRACE("bed " + std::to_string(bed.number));
        const float start = bed.alongY ? bed.start.y : bed.start.x;
        const float end = start + bed.firstSign * bed.distance;
        for (const auto& [from, to] : {std::pair{start, end}, std::pair{end, start}}) {
            const Box a = bedAt(bed, from), b = bedAt(bed, to);
            const bool forward = to > from;  // towards larger x or y
            for (std::size_t w = 0; w < m::kWalls.size(); ++w) {
                const Box wall = boxOf(m::kWalls[w]);
                // Beside the lane (across the axis), a wall cannot be met.
                const bool across = bed.alongY ? wall.x1 > a.x0 && wall.x0 < a.x1 : wall.y1 > a.y0 && wall.y0 < a.y1;
                if (!across) continue;
                // Ahead: wholly in front of the bed as the leg begins (a wall the
                // bed already reaches alongside, as bed 3 the central post, stays beside it).
                const float lead = bed.alongY ? (forward ? a.y1 : a.y0) : (forward ? a.x1 : a.x0);
                const float near = bed.alongY ? (forward ? wall.y0 : wall.y1) : (forward ? wall.x0 : wall.x1);
                if (forward ? near < lead : near > lead) continue;
                const float stop = bed.alongY ? (forward ? b.y1 : b.y0) : (forward ? b.x1 : b.x0);
                EXPECT_GE(forward ? near - stop : stop - near, 2 * m::kBallRadius)
                    << "wall " << w << " at the end of the leg from " << from << " to " << to;
            }
        }
    }
}

/// How far a ball at `centre` reaches into a convex wall (0 when it does not).
float overlap(Point centre, const std::array<Point, 4>& wall) {
    int left = 0, right = 0;  // on which side of each edge the centre lies
    float nearest = 1e9f;     // distance to the outline
    for (std::size_t i = 0; i < wall.size(); ++i) {
        const Point a = wall[i], b = wall[(i + 1) % wall.size()];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float cross = ex * (centre.y - a.y) - ey * (centre.x - a.x);
        (cross > 0 ? left : right) += 1;
        const float t = std::clamp(((centre.x - a.x) * ex + (centre.y - a.y) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        nearest = std::min(nearest, std::hypot(centre.x - (a.x + t * ex), centre.y - (a.y + t * ey)));
    }
    const bool inside = left == 0 || right == 0;
    return inside ? m::kBallRadius + nearest : std::max(0.0f, m::kBallRadius - nearest);
}

TEST_F(Maze, ABallRidingABedUpIsNotPushedIntoTheWallAbove) {
    open();
    start();
    // Bed 1 at the bottom of its lane; the ball set down on it, pressed onto it.
    (*app)->advance(2500);
    const Point c = game().mazeCentre();
    const auto bedTop = [&] { return game().bed(1)->y - c.y - m::kBedH / 2; };
    game().placeBall({30, bedTop() - m::kBallRadius - 0.5f});
    float deepest = 0, highest = 1e9f;
    for (int i = 0; i < 2500 / kFrame + 30; ++i) {
        (*app)->shake(0, -0.2f);  // a push towards the bottom edge
        (*app)->frame();
        const Point ball{game().ball()->x - c.x, game().ball()->y - c.y};
        for (const auto& wall : m::kWalls) deepest = std::max(deepest, overlap(ball, wall));
        highest = std::min(highest, ball.y);
    }
    EXPECT_LT(deepest, 0.5f) << "the ball was pushed into a wall";
    const Point ball{game().ball()->x - c.x, game().ball()->y - c.y};
    EXPECT_NEAR(ball.x, 30, 1) << "it rode straight up, not out sideways";
    EXPECT_NEAR(ball.y, bedTop() - m::kBallRadius, 1) << "and still lies on the bed, now at its top";
    EXPECT_LT(highest, -30) << "it did ride up";
}

TEST_F(Maze, TimeRunningOutLosesStopsTheBedsAndTheSteering) {
    open({{"practiceMode", true}, {"practiceScene", kMaze}});
    start();
    (*app)->advance(15000 + 2 * kFrame);
    EXPECT_TRUE(game().finished());
    EXPECT_EQ(score(), 0);
    // Taken after the end, so any later movement shows as a difference.
    const float bedX = game().bed(2)->x;
    (*app)->shake(0.3f, 0.3f);
    (*app)->advance(800);
    EXPECT_FLOAT_EQ(game().bed(2)->x, bedX);
    EXPECT_FLOAT_EQ(game().world().gravity().x, 0);
    EXPECT_FLOAT_EQ(game().world().gravity().y, 0);
    EXPECT_FALSE(game().timer()->bar()->isVisible);
    EXPECT_TRUE((*app)->showsText(L("MAZE_LOST")));
    EXPECT_TRUE((*app)->showsText(L("Poor")));
    int results = 0;
    Params seen;
    struct Results : Scene {
        Results(int& n, Params& p) : n_(n), p_(p) {}
        void create(const Params& p) override { ++n_, p_ = p; }
        int& n_;
        Params& p_;
    };
    // A scene already registered under this name is left in place, so only the name of the scene
    // reached is checked below.
    if (!(*app)->rt().scenes.isRegistered("appdata.main.results.main"))
        (*app)->rt().scenes.registerScene("appdata.main.results.main",
                                          [&] { return std::make_unique<Results>(results, seen); });
    ASSERT_TRUE((*app)->tapText(L("Okay")));
    (*app)->advance(600);
    EXPECT_EQ((*app)->scene(), "appdata.main.results.main");
}

TEST_F(Maze, SteeringTheBallIntoTheGoalWins) {
    open();
    start();
    // Pushed up from its start, the ball runs into the cross wall and stays out of the goal.
    for (int i = 0; i < 60; ++i) {
        (*app)->shake(0, 0.2f);  // a push towards the top edge
        (*app)->frame();
    }
    EXPECT_FALSE(game().finished());
    // The ball starts 87.5 below the centre; it must have risen by more than 50, or staying out of
    // the goal would prove nothing.
    EXPECT_LT(game().ball()->y, game().mazeCentre().y + 87.5f - 50);  // it did move up
    // In the top corridor, left of the goal, pushes to the right deliver it.
    game().placeBall({30, -85});
    // At most two seconds, which with the one before stays far below the 15 of the countdown, so
    // only the goal can end the game here.
    for (int i = 0; i < 120 && !game().finished(); ++i) {
        (*app)->shake(0.2f, 0);
        (*app)->frame();
    }
    ASSERT_TRUE(game().finished()) << "ball at " << game().ball()->x << "," << game().ball()->y;
    EXPECT_EQ(score(), 1);
    (*app)->advance(800);
    EXPECT_TRUE((*app)->showsText(L("MAZE_WON")));
    EXPECT_TRUE((*app)->showsText(L("Excellent")));
    (*app)->advance(15000);  // the countdown's end cannot end the game a second time
    EXPECT_EQ(score(), 1);
}

}  // namespace
}  // namespace oxyra::testing
