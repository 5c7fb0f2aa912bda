#pragma once
// Drawing the whole stage, or one node into a PNG, on a backend's canvas.
#include <filesystem>
#include <vector>

#include "platform/backend/draw/canvas.hpp"
#include "platform/display/damage.hpp"
#include "platform/display/launch_config.hpp"
#include "platform/display/stage.hpp"

namespace oxyra {

/// Clears and draws the stage (then its overlay) on a screen of this size.
void drawStage(Stage& stage, const LaunchConfig& launch, Canvas& canvas, int pixelWidth, int pixelHeight);
/// Draws one node alone into a PNG of its bounds; false (with a log line) on failure.
bool saveNodePng(Canvas& canvas, Node& node, const std::filesystem::path& file);

/// Draws the stage frame after frame onto a target that keeps its pixels
/// between frames (a surface, a target texture): only the rectangles that
/// changed since the last frame it drew are cleared and drawn again, and a
/// frame that changes nothing is not drawn at all.
class StageRedraw {
public:
    /// Draws what changed and returns the rectangles drawn (none: nothing
    /// changed, the target still shows this frame).
    const std::vector<PixelRect>& draw(Stage& stage, const LaunchConfig& launch, Canvas& canvas, int pixelWidth,
                                       int pixelHeight);
    /// The next frame is drawn whole: the target lost its pixels, or they
    /// depend on something outside the display list (pictures or fonts arrived).
    void invalidate() { damage_.invalidate(); }
    /// For a target that keeps nothing between frames (a renderer's back
    /// buffer): a frame that changes anything is drawn whole; one that
    /// changes nothing is still not drawn.
    void drawWhole(bool on) { whole_ = on; }
    /// Frames drawn, in part or whole, since this object was made.
    [[nodiscard]] long long framesDrawn() const { return framesDrawn_; }
    [[nodiscard]] const std::vector<PixelRect>& lastRects() const { return rects_; }

private:
    DamageTracker damage_;
    std::vector<PixelRect> rects_;
    long long framesDrawn_ = 0;
    bool whole_ = false;
};

}  // namespace oxyra
