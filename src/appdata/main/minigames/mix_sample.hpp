#pragma once
// The mix-sample game, "appdata.main.minigames.mix_sample": roll the syringe
// between the palms for five seconds (strokes are counted at the two ends of
// the roll's travel), then turn the device upside down and back for thirty
// seconds (the tilt's travel is summed). Two scored steps:
//
//   step          | measured value            | band
//   --------------+---------------------------+---------------------------------
//   rotate_step   | strokes in 5 s from the   | correctRubValues: 6-12 -> 1,
//                 | first touch on the roll   | 4, 5, 13, 14 -> 0.5, else 0
//   mix_step      | degrees of tilt travel in | 2400-6400 -> 1 (well mixed);
//                 | 30 s after Start          | below: slow, above: fast -> 0
#include <memory>

#include "appdata/main/minigames/frame.hpp"

namespace oxyra::appdata::minigames {

class MixSampleGame : public MiniGame {
public:
    explicit MixSampleGame(AppContext& context);

    /// The roll travels this far above and below its start.
    static constexpr float kRollTravel = 70;
    static constexpr double kRollingMs = 5000;
    static constexpr double kInvertingSeconds = 30;

    enum class Limit { None, Lower, Upper };
    enum class Result { Okay, Slow, Fast };

    /// The feedback name of `rubFeedback` for a stroke count, by the first
    /// rule that holds: excellent within [min, max], goodFast up to
    /// offsetCalc + goodBounds, goodSlow from offsetCalc - goodBounds,
    /// poorSlow below that, poorFast above.
    static const char* rubFeedbackName(const nlohmann::json& range, int strokes);

    // What a test can observe.
    [[nodiscard]] int strokes() const { return strokes_; }
    [[nodiscard]] double rotation() const { return rotation_; }
    [[nodiscard]] Result result() const { return result_; }
    [[nodiscard]] bool ruined() const { return ruined_; }
    [[nodiscard]] const std::shared_ptr<Image>& roll() const { return roll_; }
    [[nodiscard]] const std::shared_ptr<Image>& dashedPalm() const { return dashedPalm_; }
    [[nodiscard]] const std::shared_ptr<Image>& hint() const { return hint_; }
    /// The invisible sample that turns with the device while the visible one stays.
    [[nodiscard]] const std::shared_ptr<Image>& turner() const { return turner_; }

protected:
    void firstIntro() override;
    void gameEntered() override;
    /// Every angle but exactly upright and exactly upside down (or flat).
    [[nodiscard]] bool inRotationWindow(float angle) const override { return angle != 0 && angle != 180; }
    void onTick(const FrameEvent&) override;

private:
    void beginRolling();
    bool rollTouched(const TouchEvent& ev);
    void moveRoll(float y);
    void endRolling();
    void mixIntro();
    void beginMixing();
    void endMixing();
    std::shared_ptr<Image> picture(const std::string& path, float w, float h, float dx, float dy);

    // Rolling.
    std::shared_ptr<Image> hint_, palm_, roll_, dashedPalm_;
    float rollStart_ = 0, lowerLimit_ = 0, upperLimit_ = 0;
    float fingerOffset_ = 0;
    int finger_ = -1;  ///< the touch that holds the roll, -1 for none
    bool rolling_ = false, timerStarted_ = false;
    int strokes_ = 0;
    Limit lastLimit_ = Limit::None;

    // Inverting.
    std::shared_ptr<Image> sample1_, sample2_, sample3_, markings_, turner_;
    bool mixing_ = false;
    double rotation_ = 0, previousFolded_ = 0;
    Result result_ = Result::Okay;
    bool ruined_ = false;
    ScopedHandle timeUp_;
};

}  // namespace oxyra::appdata::minigames
