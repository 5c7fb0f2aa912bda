#pragma once
// The content-area table and the device-class rule of start-up.
#include <functional>
#include <string>
#include <string_view>

#include "platform/display/launch_config.hpp"

namespace oxyra::config {

enum class Profile { IPad, TallIOS, IOS, TallOther, Other };

struct DisplayProfile {
    Profile profile;
    const char* name;
    float width, height;
    Scaling scaling;
};

/// The first row of the content-area table whose condition holds for this
/// model name and portrait pixel size.
DisplayProfile chooseProfile(std::string_view model, int pixelWidth, int pixelHeight);

/// The launch configuration: the chosen profile at 60 frames a second.
LaunchConfig launchConfig(const std::string& model, int pixelWidth, int pixelHeight);

/// The aspect key of a screen: h / w written with at most 14 significant
/// digits, cut (never rounded) to its first four characters and read back.
double aspectKey(int pixelWidth, int pixelHeight);

/// The device class ("iphone", "iphone5" or "ipad"), writing the rule's log
/// lines to `log`.
std::string deviceClass(std::string_view model, int pixelWidth, int pixelHeight,
                        const std::function<void(const std::string&)>& log);

}  // namespace oxyra::config
