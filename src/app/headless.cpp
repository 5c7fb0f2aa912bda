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
/// One line of standard input, at most a script's size long: an endless line
/// (`--script - </dev/zero`) must not grow without bound. False at the end of
/// the input; `tooLong` when the line went past the cap.
bool readLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::istream::int_type c = 0;
    while ((c = in.get()) != std::istream::traits_type::eof()) {
        if (c == '\n') return true;
        if (line.size() == files::kScriptLimit) {
            tooLong = true;
            return true;
        }
        line += static_cast<char>(c);
    }
    return !line.empty();
}

/// A script read from standard input, each command run as its line arrives
/// and what it printed flushed at once, so that a program can look at the
/// screen and then answer.
int runInteractive(AppOptions opt) {
    HeadlessDriver d(std::move(opt));
    d.start();
    std::string line;
    bool tooLong = false;
    for (int n = 1; readLine(std::cin, line, tooLong); ++n) {
        std::optional<ScriptCommand> c;
        std::string error;
        if (tooLong) {
            std::cerr << "oxyra: -: line " << n << ": longer than " << (files::kScriptLimit >> 20) << " MiB"
                      << std::endl;
            return 2;
        }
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
    std::string why;
    auto text = files::readWhole(scriptFile, files::kScriptLimit, &why);
    if (!text) {
        std::cerr << "oxyra: cannot read script " << scriptFile << ": " << why << '\n';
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
    return runScript(d, script, std::cerr);
}

}  // namespace oxyra
