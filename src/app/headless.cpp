#include "app/headless.hpp"

#include <iostream>

#include "app/script.hpp"
#include "platform/system/files.hpp"

namespace oxyra {

detail::OwnsApp::OwnsApp(AppOptions opt) {
    opt.headless = true;
    owned = std::make_unique<OxyraApp>(std::move(opt));
}

HeadlessDriver::HeadlessDriver(AppOptions opt) : OwnsApp(std::move(opt)), HeadlessBackend(owned->rt()) {}

HeadlessDriver::~HeadlessDriver() {
    // The scenes go while the backend can still draw, should one save a picture.
    owned->shutdown();
}

void HeadlessDriver::start() {
    owned->start();
    frame();
}

namespace {
/// A script read from standard input, each command run as its line arrives
/// and what it printed flushed at once, so that a program can look at the
/// screen and then answer.
int runInteractive(AppOptions opt) {
    HeadlessDriver d(std::move(opt));
    d.start();
    std::string line;
    for (int n = 1; std::getline(std::cin, line); ++n) {
        std::optional<ScriptCommand> c;
        std::string error;
        if (!parseLine(line, n, c, error)) {
            std::cerr << "oxyra: -: " << error << std::endl;
            return 2;
        }
        const int rc = c ? runCommand(d, *c, std::cerr) : kGoOn;
        std::cout << std::flush;
        std::cerr << std::flush;
        if (rc != kGoOn) return rc;
    }
    return 0;
}
}  // namespace

int runHeadless(AppOptions opt, const std::string& scriptFile) {
    if (scriptFile == "-") return runInteractive(std::move(opt));
    auto text = files::readWhole(scriptFile);
    if (!text) {
        std::cerr << "oxyra: cannot read script " << scriptFile << '\n';
        return 2;
    }
    std::vector<ScriptCommand> script;
    std::string error;
    if (!parseScript(*text, script, error)) {
        std::cerr << "oxyra: " << scriptFile << ": " << error << '\n';
        return 2;
    }
    HeadlessDriver d(std::move(opt));
    d.start();
    const int rc = runScript(d, script, std::cerr);
    return rc;
}

}  // namespace oxyra
