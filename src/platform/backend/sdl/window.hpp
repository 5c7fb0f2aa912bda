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
#include <string>

#include "platform/runtime/runtime.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace oxyra {

struct WindowOptions {
    std::string title = "Oxyra";
    int pixelWidth = 640, pixelHeight = 1136;  ///< the device's portrait pixels
    /// Closes the window after this many drawn frames; 0 runs until it is
    /// closed (start-up measurements stop after the first).
    int frameLimit = 0;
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

private:
    Window(SDL_Window* w, SDL_Renderer* r, int frameLimit);
    SDL_Window* window_;
    SDL_Renderer* renderer_;  ///< null: drawn into the window's surface
    int frameLimit_;
};

}  // namespace oxyra
