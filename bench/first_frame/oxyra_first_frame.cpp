// The app's start-up to its first frame in a window, as a whole process: the
// same command line and start-up as build/oxyra, and the window closes as soon
// as the first frame is shown. Paired with sdl_first_frame by
// bench/startup.sh.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/window.hpp"

int main(int argc, char** argv) {
    oxyra::CliOptions cli;
    if (auto error = oxyra::parseCli(std::vector<std::string>(argv + 1, argv + argc), cli)) {
        std::cerr << "oxyra_first_frame: " << *error << '\n';
        return 2;
    }
    oxyra::AppOptions options;
    if (auto error = oxyra::appOptions(cli, options)) {
        std::cerr << "oxyra_first_frame: " << *error << '\n';
        return 2;
    }
    return oxyra::runWindow(std::move(options), 1);
}
