/*
 * Opens the desktop window, builds the app for it and runs the window's loop, whose result becomes
 * the exit code.
 */
#include "app/window.hpp"

#include <iostream>

#include "app/process_end.hpp"
#include "platform/backend/sdl/window.hpp"

namespace oxyra {

int runWindow(AppOptions opt, int frameLimit) {
    std::string error;
    auto window = Window::open(
        {.title = "Oxyra", .pixelWidth = opt.pixelWidth, .pixelHeight = opt.pixelHeight, .frameLimit = frameLimit},
        error);
    if (!window) {
        std::cerr << "oxyra: " << error << '\n';
        return 1;
    }
    // Has to come before opt is moved into the app, which would otherwise run on the recording
    // services.
    opt.services = std::make_unique<DesktopServices>(opt.paths.documents);
    OxyraApp app(std::move(opt));
    const int rc = window->run(app.rt(), [&app] { app.start(); });
    app.shutdown();  // the scenes go before the window
    if (mayEndWithoutTeardown()) endProcess(rc);
    return rc;
}

}  // namespace oxyra
