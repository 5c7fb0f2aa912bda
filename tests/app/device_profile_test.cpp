// The content-area table and the device-class rule, with their log lines.
#include <gtest/gtest.h>

#include "config.hpp"

namespace oxyra::config {
namespace {

struct Case {
    const char* model;
    int w, h;
    const char* cls;
    float cw, ch;
    Scaling scaling;
    const char* key;  // the logged aspect key, nullptr on iOS
};

TEST(DeviceProfile, WorkedValuesAndEdges) {
    const Case cases[] = {
        // Non-iOS worked values: pixels are given as h x w.
        {"Nexus", 480, 800, "iphone", 320, 512, Scaling::Stretch, "1.66"},
        {"Nexus", 800, 1280, "iphone", 320, 512, Scaling::Stretch, "1.6"},
        {"Nexus", 600, 1024, "iphone", 320, 512, Scaling::Stretch, "1.7"},
        {"Nexus", 700, 1200, "iphone", 320, 512, Scaling::Stretch, "1.71"},
        {"Nexus", 1000, 1769, "iphone", 320, 570, Scaling::Letterbox, "1.76"},  // cut, not rounded
        {"Nexus", 480, 854, "iphone5", 320, 570, Scaling::Letterbox, "1.77"},
        {"Nexus", 1080, 1920, "iphone5", 320, 570, Scaling::Letterbox, "1.77"},
        {"Nexus", 1080, 2160, "iphone5", 320, 570, Scaling::Letterbox, "2"},
        {"Nexus", 1536, 2048, "iphone", 320, 512, Scaling::Stretch, "1.33"},  // a 4:3 tablet is no iPad
        {"Nexus", 1000, 1720, "iphone", 320, 512, Scaling::Stretch, "1.72"},  // exactly 1.72: not tall
        // iOS.
        {"iPhone", 640, 960, "iphone", 320, 480, Scaling::Letterbox, nullptr},
        {"iPhone", 640, 961, "iphone5", 320, 568, Scaling::Letterbox, nullptr},
        {"iPhone", 640, 1136, "iphone5", 320, 568, Scaling::Letterbox, nullptr},
        {"iPad", 768, 1024, "ipad", 360, 480, Scaling::Letterbox, nullptr},
        {"iPad", 2048, 2732, "ipad", 360, 480, Scaling::Letterbox, nullptr},
        // Another "iP" model borrows the iPhone layouts of its height.
        {"iPod touch", 640, 1136, "iphone5", 320, 568, Scaling::Letterbox, nullptr},
        {"iPod touch", 640, 960, "iphone", 320, 480, Scaling::Letterbox, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<std::string> log;
        EXPECT_EQ(deviceClass(c.model, c.w, c.h, [&](const std::string& l) { log.push_back(l); }), c.cls);
        const LaunchConfig lc = launchConfig(c.model, c.w, c.h);
        EXPECT_EQ(lc.contentWidth, c.cw);
        EXPECT_EQ(lc.contentHeight, c.ch);
        EXPECT_EQ(lc.scaling, c.scaling);
        EXPECT_EQ(lc.fps, 60);
        if (c.key) {
            ASSERT_EQ(log.size(), 3u);
            EXPECT_EQ(log[0], c.model);
            EXPECT_EQ(log[1], c.key);
            EXPECT_EQ(log[2], std::string("Running app as ") + c.cls + " (Android)");
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0], std::string("Running app as ") + c.cls);
        }
    }
}

TEST(DeviceProfile, ScalingMapsTheContentArea) {
    // Letterbox: uniform scale, centred; stretch: each axis on its own.
    LaunchConfig tall = launchConfig("Nexus", 1080, 2160);  // 320 x 570 into 1080 x 2160
    const Affine m = contentToPixels(tall, 1080, 2160);
    EXPECT_FLOAT_EQ(m.a, 1080.0f / 320);
    EXPECT_FLOAT_EQ(m.d, 1080.0f / 320);
    EXPECT_NEAR(m.ty, (2160 - 570 * (1080.0 / 320)) / 2, 1e-3);
    EXPECT_FLOAT_EQ(m.tx, 0);
    LaunchConfig other = launchConfig("Nexus", 800, 1280);  // 320 x 512 stretched
    const Affine s = contentToPixels(other, 800, 1280);
    EXPECT_FLOAT_EQ(s.a, 2.5f);
    EXPECT_FLOAT_EQ(s.d, 2.5f);
    const Affine s2 = contentToPixels(other, 800, 1000);
    EXPECT_FLOAT_EQ(s2.d, 1000.0f / 512);
    EXPECT_FLOAT_EQ(s2.tx, 0);
    EXPECT_FLOAT_EQ(s2.ty, 0);
}

}  // namespace
}  // namespace oxyra::config
