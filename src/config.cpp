/*
 * Turns a model name and a portrait pixel size into two independent results: the content area for
 * the launch configuration, and the device class name. The content area compares the full
 * height-to-width ratio with 1.72, while the class compares a ratio cut to four characters.
 * Changing one threshold therefore does not move the other.
 */
#include "config.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace oxyra::config {

namespace {
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// %.14g drops trailing zeros, so 1.5 gives "1.5" and 2 gives "2".
std::string shortest(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}
}  // namespace

// Order matters: "iPad" also starts with "iP", so it must be tested first. For other models, 1080
// x 1920 has ratio 1.78 and gets 320 x 570, while 800 x 1280 has 1.6 and gets 320 x 512.
DisplayProfile chooseProfile(std::string_view model, int pw, int ph) {
    if (startsWith(model, "iPad")) return {Profile::IPad, "iPad", 360, 480, Scaling::Letterbox};
    if (startsWith(model, "iP") && ph > 960)
        return {Profile::TallIOS, "tall iOS", 320, 568, Scaling::Letterbox};
    if (startsWith(model, "iP")) return {Profile::IOS, "iOS", 320, 480, Scaling::Letterbox};
    if (pw > 0 && static_cast<double>(ph) / pw > 1.72)
        return {Profile::TallOther, "tall other", 320, 570, Scaling::Letterbox};
    return {Profile::Other, "other", 320, 512, Scaling::Stretch};
}

LaunchConfig launchConfig(const std::string& model, int pw, int ph) {
    const DisplayProfile p = chooseProfile(model, pw, ph);
    LaunchConfig c;
    c.modelName = model;
    c.pixelWidth = pw;
    c.pixelHeight = ph;
    c.contentWidth = p.width;
    c.contentHeight = p.height;
    c.scaling = p.scaling;
    c.fps = 60;
    return c;
}

// 1080 x 1920 gives "1.7777777777778", cut to 1.77; rounding would give 1.78. A width of 0 or less
// yields 0 instead of dividing.
double aspectKey(int pw, int ph) {
    if (pw <= 0) return 0;
    const std::string text = shortest(static_cast<double>(ph) / pw);
    return std::strtod(text.substr(0, 4).c_str(), nullptr);
}

std::string deviceClass(std::string_view model, int pw, int ph,
                        const std::function<void(const std::string&)>& log) {
    std::string cls;
    if (startsWith(model, "iP")) {
        if (startsWith(model, "iPad")) {
            cls = "ipad";
        } else {
            cls = lower(model);
            // An "iPhone" 1136 pixels high becomes "iphone5".
            if (ph > 960) cls += "5";
            // Only the iPhone classes have layouts; another "iP" model (an iPod)
            // is drawn with the iPhone layouts of its height.
            if (cls != "iphone" && cls != "iphone5") cls = ph > 960 ? "iphone5" : "iphone";
        }
        log("Running app as " + cls);
        return cls;
    }
    const double t = aspectKey(pw, ph);
    log(std::string(model));
    log(shortest(t));
    // The key was parsed from short text, so it can equal the literal 1.66 exactly. Keys from 1.71
    // to 1.76, and 0 for an unknown width, reach the last branch.
    if (t == 1.66)
        cls = "iphone";
    else if (t >= 1.6 && t <= 1.7)
        cls = "iphone";
    else if (t >= 1.77)
        cls = "iphone5";
    else
        cls = "iphone";
    log("Running app as " + cls + " (Android)");
    return cls;
}

}  // namespace oxyra::config
