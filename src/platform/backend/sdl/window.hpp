#pragma once
// The desktop backend: a resizable SDL window, the mouse as the finger, the
// keyboard and mouse (or a real motion sensor) as the accelerometer, drawn on
// the GPU or, without one, by the canvas's rasteriser.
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
    Window(SDL_Window* w, SDL_Renderer* r);
    SDL_Window* window_;
    SDL_Renderer* renderer_;
};

}  // namespace oxyra
