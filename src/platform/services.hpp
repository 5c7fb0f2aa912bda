#pragma once
// What scenes and app modules see of the platform: the display list, widgets,
// scenes, animation, events, touch and keyboard focus, the accelerometer,
// dialogs, downloads, files, the clock and the random generator.
//
// It includes no SDL, Box2D or curl header and offers no drawing, canvas or
// raw pixel input: those belong to the Runtime (platform/runtime), which a
// backend drives, and to the backends themselves (platform/backend).
//
// Scenes start what outlives the call that started it through their Lifetime
// (platform/scene/lifetime.hpp), which ends it with the scene. The raw calls
// here return [[nodiscard]] handles; what must outlive every scene (the
// footer's slide, the bar's own fades) says so with Handle::detach().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/anim/animator.hpp"
#include "platform/display/display.hpp"
#include "platform/display/launch_config.hpp"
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
#include "platform/widgets/widgets.hpp"

namespace oxyra {

struct ServicesOptions {
    LaunchConfig launch;
    Paths paths;
    bool virtualTime = false;                 ///< headless: time advances by whole frames
    std::optional<std::int64_t> pinnedStart;  ///< wall-clock seconds at start
    std::optional<std::uint64_t> seed;        ///< random seed (default: the clock)
    std::unique_ptr<SystemServices> system;   ///< null: recording services
    net::DownloaderOptions downloads = {};
};

class Services {
public:
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    [[nodiscard]] const LaunchConfig& launch() const { return launch_; }
    [[nodiscard]] float width() const { return launch_.contentWidth; }
    [[nodiscard]] float height() const { return launch_.contentHeight; }
    [[nodiscard]] double frameMs() const { return 1000.0 / launch_.fps; }

    /// Draws one node alone into a PNG of its bounds, at the screen's pixels
    /// per content unit; false (with a log line) on failure or before the
    /// backend can draw.
    bool saveNodePng(Node& node, const std::filesystem::path& file);

    /// Steps `world` once per frame, after tweens and frame listeners, until
    /// the handle is cancelled. Lifetime::physicsWorld() does it for scenes.
    [[nodiscard]] Handle stepPhysics(PhysicsWorld& world);
    /// For a module's own Lifetime (scenes get theirs from the scene manager).
    [[nodiscard]] LifetimeServices& lifetimes() { return lifetimes_; }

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
    Keyboard keyboard;
    Widgets widgets;
    GroupPtr sceneLayer;
    Accelerometer accelerometer;
    net::Downloader downloader;
    Alerts alerts;
    std::unique_ptr<SystemServices> system;

private:
    LifetimeServices lifetimes_;

public:
    /// Last, so that it goes first: scenes' destroy handlers may use the rest.
    SceneManager scenes;

protected:
    explicit Services(ServicesOptions opt);
    ~Services();

    /// How the backend draws a node into a file (unset: it cannot).
    std::function<bool(Node&, const std::filesystem::path&)> snapshot_;
    ListenerList<void(double)> worlds_;
};

}  // namespace oxyra
