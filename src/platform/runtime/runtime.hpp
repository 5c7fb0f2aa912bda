#pragma once
// The app context: every platform service of one running app, and the frame
// loop that drives them. Backends (a window, or headless) own a Runtime, feed
// it input and ask it to draw. Scenes reach the services through it; there are
// no global singletons.
//
// One frame, in this order: accelerometer updates due, timers, tweens and
// frame listeners, physics, download results, removal of discarded scenes;
// then the backend draws.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/display/canvas.hpp"
#include "platform/display/display.hpp"
#include "platform/display/stage.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/accelerometer.hpp"
#include "platform/input/keyboard.hpp"
#include "platform/native/alert.hpp"
#include "platform/native/system_services.hpp"
#include "platform/net/downloader.hpp"
#include "platform/physics/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/clock.hpp"
#include "platform/system/paths.hpp"
#include "platform/system/random.hpp"

namespace oxyra {

enum class Scaling { Letterbox, Stretch };

/// The content area and how it is put on the screen.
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

struct RuntimeOptions {
    LaunchConfig launch;
    Paths paths;
    bool virtualTime = false;                 ///< headless: time advances by whole frames
    std::optional<std::int64_t> pinnedStart;  ///< wall-clock seconds at start
    std::optional<std::uint64_t> seed;        ///< random seed (default: the clock)
    std::unique_ptr<SystemServices> services;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions opt);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// Runs one frame at app time `now` (ms since start).
    void frame(double now);
    /// Clears and draws the whole stage on `canvas`'s renderer at this pixel size.
    void draw(Canvas& canvas, int pixelWidth, int pixelHeight);
    /// Draws one node alone into a PNG of its bounds; false on failure.
    bool saveNodePng(Canvas& canvas, Node& node, const std::filesystem::path& file);
    /// The same on the canvas the backend draws with (what scenes call).
    bool saveNodePng(Node& node, const std::filesystem::path& file) {
        return canvas_ && saveNodePng(*canvas_, node, file);
    }
    /// The backend's canvas, set once it has one (null before, and after it is gone).
    void setCanvas(Canvas* canvas) { canvas_ = canvas; }

    /// A touch at a pixel position of a screen of this size.
    void touchAtPixel(TouchPhase phase, float px, float py, int id, int pixelWidth, int pixelHeight);

    [[nodiscard]] const LaunchConfig& launch() const { return launch_; }
    [[nodiscard]] float width() const { return launch_.contentWidth; }
    [[nodiscard]] float height() const { return launch_.contentHeight; }
    [[nodiscard]] double frameMs() const { return 1000.0 / launch_.fps; }

private:
    LaunchConfig launch_;

public:
    Paths paths;
    Clock clock;
    Random random;
    EventBus events;
    Animator animator;
    Stage stage;
    std::shared_ptr<TextEngine> text;
    Display display;
    GroupPtr sceneLayer;
    Accelerometer accelerometer;
    Keyboard keyboard;
    PhysicsWorld physics;
    net::Downloader downloader;
    Alerts alerts;
    std::unique_ptr<SystemServices> services;
    /// Last, so that it goes first: scenes' destroy handlers may use the rest.
    SceneManager scenes;

private:
    double last_ = 0;
    Canvas* canvas_ = nullptr;
};

/// The font engine for texts drawn at `pixelsPerUnit`, with fonts found
/// through fontconfig or under resources/fonts.
std::shared_ptr<TextEngine> makeTextEngine(const Paths& paths, float pixelsPerUnit);

}  // namespace oxyra
