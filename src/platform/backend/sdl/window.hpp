#pragma once
// The desktop backend: a resizable SDL window, the mouse as the finger, the
// keyboard and mouse (or a real motion sensor) as the accelerometer.
//
// The canvas's rasteriser draws straight into the window's own surface, which
// SDL shows without OpenGL: a 2D app this size needs no GPU, and leaving the
// GL driver unloaded saves its memory (tens of MB) and its start-up. Setting
// SDL_RENDER_DRIVER (e.g. "opengl") draws through that SDL renderer instead.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/runtime.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace oxyra {

struct WindowOptions {
    std::string title = "Oxyra";
    int pixelWidth = 640, pixelHeight = 1136;  ///< the device's portrait pixels
    /// Called after each frame is shown (after its present); false closes the
    /// window at once. Unset: runs until it is closed. Start-up measurements
    /// stop at the frame they time.
    std::function<bool()> shown = {};
    /// The window is exactly the device's pixels and keeps them (a web page's
    /// canvas, which the page scales to the screen); otherwise it is made
    /// smaller until it fits on the desktop, and can be resized.
    bool fixedPixels = false;
    /// Makes the motion source from the keyboard simulation the window would
    /// use when the machine has no sensor (the browser puts the phone's motion
    /// sensor in front of it). Unset: a real sensor if there is one, else the
    /// simulation.
    std::function<std::unique_ptr<MotionSource>(std::unique_ptr<MotionSource> keys)> motion = {};
};

class Window {
public:
    /// Null, with the reason in `error`, when no window can be opened.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Calls `start` once the runtime can draw, then runs frames until the
    /// window is closed. Returns the exit code.
    int run(Runtime& rt, const std::function<void()>& start);

    /// The same loop for a host that owns it (the browser calls back once a
    /// display frame): begin() once, then step() each time, then end().
    void begin(Runtime& rt, const std::function<void()>& start);
    /// Takes the input that came, runs a frame and draws it when something
    /// changed. Returns how long (ms) the loop may sleep waiting for input
    /// before the next step, or nothing once the window is closed (or `shown`
    /// said to close it).
    std::optional<double> step();
    /// Detaches the window from the runtime (before either goes).
    void end();
    /// Pictures or fonts were added to the resource folders while running:
    /// what was missing is looked for again, and the frame is drawn anew.
    void resourcesArrived();

private:
    struct Loop;  // the state of a running loop, in window.cpp
    Window(SDL_Window* w, SDL_Renderer* r, WindowOptions options);
    SDL_Window* window_;
    SDL_Renderer* renderer_;  ///< null: drawn into the window's surface
    WindowOptions options_;
    std::unique_ptr<Loop> loop_;
};

}  // namespace oxyra
