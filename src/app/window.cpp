/*
 * Opens the SDL window first, then builds the app with desktop services and runs it until the
 * window's loop returns an exit code.
 */
#include "app/window.hpp"

#include <iostream>

#include "platform/backend/sdl/window.hpp"

namespace oxyra {

int runWindow(AppOptions opt, std::function<bool(const Runtime&)> shown) {
    std::string error;
    OxyraApp* running = nullptr;  // set before the first frame is shown
    WindowOptions wo{.title = "Oxyra", .pixelWidth = opt.pixelWidth, .pixelHeight = opt.pixelHeight};
    // Captures `running` by reference, because the app it will point to is built only after the
    // window has opened.
    if (shown) wo.shown = [&running, &shown] { return shown(running->rt()); };
    auto window = Window::open(wo, error);
    if (!window) {
        std::cerr << "oxyra: " << error << '\n';
        return 1;
    }
    opt.services = std::make_unique<DesktopServices>(opt.paths.documents);
    OxyraApp app(std::move(opt));
    running = &app;
    const int rc = window->run(app.rt(), [&app] { app.start(); });
    app.shutdown();  // the scenes go before the window
    return rc;
}

}  // namespace oxyra
