#pragma once
// Drawing the whole stage, or one node into a PNG, on a backend's canvas.
#include <filesystem>

#include "platform/backend/draw/canvas.hpp"
#include "platform/display/launch_config.hpp"
#include "platform/display/stage.hpp"

namespace oxyra {

/// Clears and draws the stage (then its overlay) on a screen of this size.
void drawStage(Stage& stage, const LaunchConfig& launch, Canvas& canvas, int pixelWidth, int pixelHeight);
/// Draws one node alone into a PNG of its bounds; false (with a log line) on failure.
bool saveNodePng(Canvas& canvas, Node& node, const std::filesystem::path& file);

}  // namespace oxyra
