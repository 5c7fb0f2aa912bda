#pragma once
// The content area and how it is put on the screen.
#include <string>

#include "platform/display/affine.hpp"

namespace oxyra {

enum class Scaling { Letterbox, Stretch };

struct LaunchConfig {
    std::string modelName = "Linux";
    int pixelWidth = 640, pixelHeight = 960;  ///< portrait
    float contentWidth = 320, contentHeight = 480;
    Scaling scaling = Scaling::Letterbox;
    int fps = 60;
};

/// Content units to pixels for a screen of this size.
Affine contentToPixels(const LaunchConfig& cfg, int pixelWidth, int pixelHeight);
/// Pixels per content unit that picture variants are chosen by.
float pixelsPerUnit(const LaunchConfig& cfg, int pixelWidth, int pixelHeight);

}  // namespace oxyra
