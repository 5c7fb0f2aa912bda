/*
 * Steers a physics ball through a maze by pushes of the device, in a single scored step. begin()
 * builds the bodies, sends the beds off and starts the countdown; from then on each accelerometer
 * update replaces the world's gravity, and each bed's finished tween starts its next one. Contact
 * of ball and goal or the time-up event leads to end(), which stops clocks and beds and hands the
 * result to the frame. The inherited finished_ flag keeps endings, beds and steering from acting
 * again afterwards.
 */
#include "appdata/main/minigames/maze.hpp"

#include <cmath>

#include "appdata/common/events.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/minigames/maze_layout.hpp"

namespace oxyra::appdata::minigames {

namespace {
using Scenes = etc::config::AppConfig::Scenes;
enum class Body { Walls = 1, Goal, Ball, Bed };
constexpr BodyId kGoal = bodyId(Body::Goal), kBall = bodyId(Body::Ball);
/// How strongly a push of the device accelerates the ball (content units/s^2 per g).
constexpr float kSteering = 750;
// Counts two things at once: the real seconds of the countdown and the minutes the label starts
// from.
constexpr int kMinutes = 15;
}  // namespace

MazeGame::MazeGame(AppContext& context)
    : MiniGame(context, Scenes::minigameMaze, 3, context.app.titles.hospitalMaze, 25,
               {.promptY = 95,
                .promptSize = context.app.fonts.sizes.gameDesc,
                .panelTop = 55,
                .panelTopIpad = 50}) {}

// Rounds up after scaling, so opposite pushes differ slightly: ix 0.01 gives ceil(7.5) = 8, ix
// -0.01 gives ceil(-7.5) = -7. The y part changes sign because the sensor's y points up and
// content y grows downwards.
Point MazeGame::gravityFor(float ix, float iy) {
    return {std::ceil(ix * kSteering), -std::ceil(iy * kSteering)};
}

Point MazeGame::mazeCentre() const { return {cx(), cy() + 35 + (helper::isIpad(ctx) ? 20.0f : 0.0f)}; }

void MazeGame::firstIntro() {
    // One content unit per metre, so gravity reads in content units per second squared.
    PhysicsWorld& w = world();
    w.start(1);
    // Without a push nothing may pull the ball, and gravity stays like this until the first
    // accelerometer update.
    w.setGravity(0, 0);
    auto hint = rt().display.newImage(&view(), "images/minigames/common/tilt_iphone.png", 148, 205);
    hint->x = cx(), hint->y = cy() + 10;
    intro({.step = "maze_step",
           .startEvent = events::okayMaze,
           .promptKey = helper::isIpad(ctx) ? "MAZE_PROMPT_IPAD" : "MAZE_PROMPT",
           .hint = hint,
           .hintTurns = true,
           .keysKey = "KEYS_MAZE",
           .begin = [this] { begin(); }});
}

void MazeGame::gameEntered() {
    // The ball still rolls after the end and may reach the goal then; the flag keeps a lost game
    // from being scored again.
    contacts_ = world().onContact([this](const Contact& c) {
        if (c.between(kBall, kGoal) && !finished_) end(true);
    });
    timeUp_ = listen(events::timeUp, [this] {
        if (!finished_) end(false);
    });
}

void MazeGame::onMotion(const AccelerometerEvent& ev) {
    // Only the pushes steer, not the steady pull of gravity; after the end nothing does.
    const Point g = finished_ ? Point{0, 0} : gravityFor(ev.instant.x, ev.instant.y);
    world().setGravity(g.x, g.y);
}

void MazeGame::begin() {
    layOut();
    for (int n = 1; n <= 4; ++n) moveBed(n);
    startCountdown(kMinutes);
    countdown_->hideText();
    const auto& fonts = ctx.app.fonts;
    // Looked up once and captured by the timer, which rebuilds the whole label: after the fourth
    // second 15 - 4 = 11, after the last one 0.
    const std::string mins = " " + helper::L(ctx, "Mins");
    minutes_ = rt().display.newText(
        &view(),
        {std::to_string(kMinutes) + mins, fonts.imagoBoo, fonts.sizes.answerSmall, 175, TextAlign::Center},
        ctx.app.colours.white.color());
    minutes_->x = cx(), minutes_->y = ctx.globals.H - 22;
    // One real second stands for a minute of transport time.
    minuteTimer_ = every(
        1000, [this, mins](int fired) { minutes_->setText(std::to_string(kMinutes - fired) + mins); },
        kMinutes);
}

void MazeGame::layOut() {
    Display& d = rt().display;
    PhysicsWorld& w = world();
    const Point c = mazeCentre();
    // Every body lives in this one untransformed group, at its picture's place.
    board_ = d.newGroup(&view());
    maze_ =
        d.newImage(board_.get(), "images/minigames/maze/maze.png", maze::kPictureSize, maze::kPictureSize);
    maze_->x = c.x, maze_->y = c.y;
    // One body carries all nine polygons. Their points count from the picture's centre, so they
    // need no offset once maze_ stands at mazeCentre().
    BodyOptions walls{.id = bodyId(Body::Walls)};
    for (const auto& polygon : maze::kWalls)
        walls.fixtures.push_back({.shape = FixtureOptions::Shape::Polygon,
                                  .points = {polygon.begin(), polygon.end()},
                                  .density = 1,
                                  .friction = 0.3f,
                                  .bounce = 0});
    w.addBody(maze_, walls);

    goal_ = d.newImage(board_.get(), "images/minigames/maze/goal.png", maze::kGoalW, maze::kGoalH);
    goal_->id = "goal";
    goal_->x = c.x + maze::kGoalCentre.x, goal_->y = c.y + maze::kGoalCentre.y;
    // A sensor reports the contact without pushing back, so the ball can roll into the goal.
    w.addBody(goal_, {.fixtures = {{.density = 1, .friction = 0.3f, .bounce = 0.1f, .isSensor = true}},
                      .id = kGoal});

    ball_ = d.newImage(board_.get(), "images/minigames/maze/ball.png", maze::kBallSize, maze::kBallSize);
    ball_->id = "player";
    ball_->x = c.x + maze::kBallCentre.x, ball_->y = c.y + maze::kBallCentre.y;
    addBall();

    for (const auto& bed : maze::kBeds) {
        auto& node = beds_[static_cast<std::size_t>(bed.number - 1)];
        node = d.newImage(board_.get(), "images/minigames/maze/bed.png", maze::kBedW, maze::kBedH);
        node->x = c.x + bed.start.x, node->y = c.y + bed.start.y;
        // In degrees: bed 2, turned by 270, lies 54 wide and 24 high.
        node->rotation = bed.rotation;
        w.addBody(node,
                  {.fixtures = {{.density = 1, .friction = 0.3f, .bounce = 0.1f}}, .id = bodyId(Body::Bed)});
    }
}

// Sleeping is off because a ball at rest could otherwise fall asleep, and a change of gravity
// alone need not wake a sleeping body: the next push would do nothing.
void MazeGame::addBall() {
    world().addBody(ball_, {.type = BodyType::Dynamic,
                            .fixtures = {{.shape = FixtureOptions::Shape::Circle,
                                          .radius = maze::kBallRadius,
                                          .density = 5,
                                          .friction = 0.5f,
                                          .bounce = 0.1f}},
                            .isSleepingAllowed = false,
                            .id = kBall});
}

void MazeGame::placeBall(Point inMaze) {
    if (!ball_) return;
    const Point c = mazeCentre();
    ball_->x = c.x + inMaze.x, ball_->y = c.y + inMaze.y;
    addBall();  // a new body at the new place
}

// Runs one leg and, on completion, calls itself for the next, so a bed shuttles until the game
// ends. Bed 1 goes from 1 to 1 + 60 = 61; the next call finds it away from its start and sends it
// back to 1.
void MazeGame::moveBed(int number) {
    const maze::Bed& bed = maze::kBeds[static_cast<std::size_t>(number - 1)];
    const auto& node = beds_[static_cast<std::size_t>(number - 1)];
    const Point c = mazeCentre();
    const float start = bed.alongY ? c.y + bed.start.y : c.x + bed.start.x;
    // Compared exactly below, which works at the start because layOut() placed the bed with the
    // same sum.
    const float now = bed.alongY ? node->y : node->x;
    // Out in its first direction from the start, and from anywhere else back to the start.
    const float to = now == start ? start + bed.firstSign * bed.distance : start;
    TweenProps props;
    (bed.alongY ? props.y : props.x) = to;
    bedMoves_[static_cast<std::size_t>(number - 1)] =
        tween(node, props, {.time = maze::kBedLegMs, .easing = Easing::Linear, .onComplete = [this, number] {
                                if (!finished_) moveBed(number);
                            }});
}

void MazeGame::end(bool won) {
    timeUp_.cancel();
    if (countdown_) {
        countdown_->pause();
        countdown_->bar()->isVisible = false;
    }
    for (auto& m : bedMoves_) m.cancel();  // the beds stop where they are
    minuteTimer_.cancel();                 // the delivery time stays as reached
    world().setGravity(0, 0);              // the ball rolls on with the speed it had
    const auto& feedback = table()["maze"]["mazeFeedback"];
    const std::string text = feedback.value(won ? "won" : "lost", std::string());
    stepResult(won ? 1 : 0, text, true);
}

// The contact listener outlives end() and goes here; the base call then ends the frame's own
// listening.
void MazeGame::onExiting() {
    contacts_.cancel();
    MiniGame::onExiting();
}

}  // namespace oxyra::appdata::minigames
