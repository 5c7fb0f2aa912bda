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

int runHeadless(AppOptions opt, const std::string& scriptFile) {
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
