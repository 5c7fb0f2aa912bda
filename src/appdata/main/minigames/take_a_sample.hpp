#pragma once
// The take-a-sample mini-game, "appdata.main.minigames.take_a_sample": game 1,
// after the questions of round 1 and from the practice menu. Three scored
// steps, always in this order:
//
//   step            | Start sends  | the user                     | measured, banded by
//   ----------------+--------------+------------------------------+------------------------------
//   "plunger_step"  | okayPlunger  | drags the plunger back once  | pull distance, correctDragValues
//   "tilt_step"     | okayTilt     | tilts, taps the syringe,     | mean of five one-second samples
//                   |              | holds the angle for 5 s      | of the deviation, rounded up,
//                   |              |                              | correctSampleAngle
//   "bubble_step"   | okayBubble   | taps 15 times within the     | bubbles left: none 1, else 0
//                   |              | 5-second countdown           |
//
// Steps 1 and 2 wait as long as the user likes; the countdown's time-up ends
// step 3 and the game. minigame_1 holds the sum of the bands (0 to 3).
#include <memory>
#include <vector>

#include "appdata/main/minigames/frame.hpp"

namespace oxyra::appdata::minigames {

class TakeASample : public MiniGame {
public:
    explicit TakeASample(AppContext& context);

    /// The plunger travels 0.4 of its height up from where it starts, and never down.
    static constexpr float kPlungerHeight = 148;
    static constexpr float kPlungerTravel = 0.4f * kPlungerHeight;
    /// The puncture angle is the mean of this many samples, one a second.
    static constexpr int kSamples = 5;
    static constexpr double kSampleInterval = 1000;
    /// The blood column grows to this many times its height while the samples are taken.
    static constexpr float kColumnGrowth = 10;
    static constexpr int kBubbles = 15;
    static constexpr double kBubbleSeconds = 5;
    /// Taps (and the syringe tap) count from this long after Start, so that the
    /// tap of Start itself never does.
    static constexpr double kTapGuard = 250;

    /// Rounds a measured angle up to whole degrees, ignoring the float noise of
    /// the angle arithmetic (45.00001 is 45, 45.01 is 46).
    static int wholeDegreesUp(double degrees);

    // What a test (or a user) can observe; null outside the steps that show them.
    [[nodiscard]] const std::shared_ptr<Image>& plunger() const { return plunger_; }
    [[nodiscard]] float plungerStart() const { return plungerStart_; }
    [[nodiscard]] const GroupPtr& syringeGroup() const { return syringeGroup_; }
    [[nodiscard]] const std::shared_ptr<Image>& sampleSyringe() const { return sampleSyringe_; }
    [[nodiscard]] const std::shared_ptr<Image>& needle() const { return needle_; }
    [[nodiscard]] const std::shared_ptr<Image>& artery() const { return artery_; }
    [[nodiscard]] const std::shared_ptr<Rect>& bloodColumn() const { return column_; }
    [[nodiscard]] const std::shared_ptr<Text>& readout() const { return readout_; }
    [[nodiscard]] const std::vector<double>& samples() const { return samples_; }
    [[nodiscard]] const std::vector<std::shared_ptr<Image>>& bubbles() const { return bubbles_; }
    [[nodiscard]] const std::shared_ptr<Image>& bubbleSyringe() const { return bubbleSyringe_; }
    /// What turns with the tilt: the hint of step 2's intro, then the syringe.
    using MiniGame::rotationTarget;

protected:
    void firstIntro() override { plungerIntro(); }
    void onTick(const FrameEvent&) override;

private:
    // Step 1: set the plunger.
    void plungerIntro();
    void plungerBegin();
    bool plungerTouch(const TouchEvent& ev);
    void plungerReleased();
    // Step 2: puncture and take the sample.
    void tiltIntro();
    void tiltBegin();
    bool syringeTapped();
    void takeSample(int n);
    // Step 3: remove the air bubbles.
    void bubbleIntro();
    void bubbleBegin();
    void makeBubbles(float syringeY);
    bool screenTapped();
    void bubbleTimeUp();

    [[nodiscard]] std::string degreesText(double degrees) const;
    /// The plunger's feedback, with the way it missed when it did.
    [[nodiscard]] std::string dragFeedback(double pulled, double band) const;
    [[nodiscard]] bool pastTapGuard() const { return ctx.rt.clock.now() - stepStarted_ >= kTapGuard; }
    [[nodiscard]] const nlohmann::json& sampleTable() const { return table()["takeASample"]; }

    double stepStarted_ = 0;
    // Step 1.
    GroupPtr plungerGroup_;
    std::shared_ptr<Image> plunger_;
    float plungerStart_ = 0, fingerOffset_ = 0;
    bool dragging_ = false;
    // Step 2.
    GroupPtr syringeGroup_;
    std::shared_ptr<Image> sampleSyringe_, needle_, artery_;
    std::shared_ptr<Rect> column_;
    std::shared_ptr<Text> readout_;
    bool sampling_ = false;
    std::vector<double> samples_;
    // Step 3.
    std::shared_ptr<Image> bubbleSyringe_, markings_;
    GroupPtr bubbleLayer_;
    std::vector<std::shared_ptr<Image>> bubbles_;
    bool countingTaps_ = false;
    Handle timeUpListener_;
};

}  // namespace oxyra::appdata::minigames
