#pragma once
// The frame that the round results and the overall results share: the header
// picture with the score gauge (pusher, white bar, percentage), three rows
// (questions, time, stars) and the buttons under them.
//
//   header    centred, its top 54 from the top of the content area
//   gauge     pusher 100 left of the header's middle and 22 (iPad 20) below
//             it; the white bar starts at the pusher's right edge; the
//             percentage over the header's upper half
//   rows      under the header, 5 apart (10 on the tall iPhone)
//   buttons   10 under the last row, 10 in from the left, 10 between them
//
// The buttons start disabled. A pressed button disables all of them before
// its action runs (so a second press does nothing); an action that could not
// leave the scene gives them back.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "appdata/app_context.hpp"
#include "appdata/common/app_scene.hpp"
#include "appdata/common/star_row.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::appdata::results {

struct FrameContent {
    std::string header;                  ///< the header picture's path
    std::optional<int> gauge = {};       ///< the percentage; unset: no gauge
    std::string played, time;            ///< the texts of rows 1 and 2
    double stars = 0;                    ///< row 3: the star row of `stars` ...
    int starPlaces = 0;                  ///< ... out of `starPlaces`
    float starSize = 44, starStep = 49;  ///< its look
};

/// Goes to the scene; when it cannot be shown, logs so and returns false.
bool leaveTo(AppContext& ctx, const std::string& scene, GotoOptions options);

/// The bar's "Review Answers" button of a results scene `from`, opening the
/// review of round `round` (0: the whole game); nothing when no question of
/// it was missed.
std::optional<BarLink> reviewLink(AppContext& ctx, const std::string& from, int round);

class ScoreFrame {
public:
    enum class Slot { Left, Right, Wide };
    /// Returns false when the action could not leave the scene.
    using Action = std::function<bool()>;

    /// Builds the frame into `view`.
    ScoreFrame(AppContext& ctx, Group& view, const FrameContent& content);

    /// "images/results/score/" + device + "/" + language + "/" + name + ".png".
    static std::string headerPicture(const AppContext& ctx, const std::string& name);

    /// A button labelled with the translation of `labelKey`, disabled.
    std::shared_ptr<Button> addButton(Slot slot, const std::string& labelKey, Action action);
    void setButtonsEnabled(bool on);

    /// Runs the gauge: over 500 ms at an even pace the bar's width grows to
    /// 5 (iPad 5.2) times the percentage / 100 (never below its own) while
    /// the pusher moves 0.6 units per percent; `done` runs when the pusher
    /// stops. Without a gauge `done` runs at once.
    void runGauge(Lifetime& lifetime, std::function<void()> done);

    [[nodiscard]] const std::shared_ptr<Image>& header() const { return header_; }
    [[nodiscard]] const std::shared_ptr<Image>& pusher() const { return pusher_; }
    [[nodiscard]] const std::shared_ptr<Rect>& bar() const { return bar_; }
    [[nodiscard]] const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

private:
    void buildGauge(int percent);
    void buildRow(int index, const char* icon, const std::string& text, const FrameContent& c);

    AppContext& ctx_;
    Group& view_;
    std::shared_ptr<Image> header_, pusher_;
    std::shared_ptr<Rect> bar_;
    std::optional<int> percent_;
    std::vector<std::shared_ptr<Button>> buttons_;
    float rowsBottom_ = 0;
    bool busy_ = false;
};

}  // namespace oxyra::appdata::results
