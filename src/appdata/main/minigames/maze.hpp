#pragma once
// The sample-delivery maze, "appdata.main.minigames.maze": steer the sample
// (a ball under accelerometer gravity) past four moving beds to the lab within
// 15 seconds, shown as 15 minutes. One scored step: the goal gives 1, time
// running out 0.
#include <array>

#include "appdata/main/minigames/frame.hpp"

namespace oxyra::appdata::minigames {

class MazeGame : public MiniGame {
public:
    explicit MazeGame(AppContext& context);

    /// The pushes of an update steer the ball: gravity (ceil(ix x 750), -ceil(iy x 750)).
    static Point gravityFor(float ix, float iy);

    // For tests.
    [[nodiscard]] const std::shared_ptr<Image>& ball() const { return ball_; }
    [[nodiscard]] const std::shared_ptr<Image>& goal() const { return goal_; }
    [[nodiscard]] const std::shared_ptr<Image>& bed(int number) const {
        return beds_[static_cast<std::size_t>(number - 1)];
    }
    [[nodiscard]] const std::shared_ptr<Text>& minutes() const { return minutes_; }
    [[nodiscard]] Point mazeCentre() const;
    PhysicsWorld& world() { return lifetime().physicsWorld(); }
    /// Puts the ball at rest at a point of the maze: a test's shortcut through the corridors.
    void placeBall(Point inMaze);

protected:
    void firstIntro() override;
    void gameEntered() override;
    void onMotion(const AccelerometerEvent& ev) override;
    void onExiting() override;

private:
    void begin();
    void layOut();
    void moveBed(int number);
    void end(bool won);
    void addBall();

    GroupPtr board_;
    std::shared_ptr<Image> maze_, goal_, ball_;
    std::array<std::shared_ptr<Image>, 4> beds_;
    std::array<ScopedHandle, 4> bedMoves_;
    std::shared_ptr<Text> minutes_;
    ScopedHandle minuteTimer_, contacts_, timeUp_;
};

}  // namespace oxyra::appdata::minigames
