// Peak memory of a fresh process through a whole game: the app on virtual
// time, driven by a script as `oxyra --headless --script` runs it, but with
// every frame drawn as a window draws it, so that every picture and text the
// game shows is loaded. Prints the peak resident size and exits 1 when the
// script failed (a game that stopped early measures too little).
//
//   oxyra_scripted_game SCRIPT [device and folder options of build/oxyra]
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/headless.hpp"
#include "app/script.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: oxyra_scripted_game SCRIPT [options]\n";
        return 2;
    }
    std::vector<std::string> args{"--headless", "--script", argv[1]};
    args.insert(args.end(), argv + 2, argv + argc);
    oxyra::CliOptions cli;
    if (auto error = oxyra::parseCli(args, cli)) {
        std::cerr << "oxyra_scripted_game: " << *error << '\n';
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<oxyra::ScriptCommand> script;
    std::string error;
    if (!in || !oxyra::parseScript(text.str(), script, error)) {
        std::cerr << "oxyra_scripted_game: " << argv[1] << ": " << (in ? error : "cannot read") << '\n';
        return 2;
    }
    oxyra::AppOptions options;
    if (auto optionsError = oxyra::appOptions(cli, options)) {
        std::cerr << "oxyra_scripted_game: " << *optionsError << '\n';
        return 2;
    }
    int rc = 0;
    long frames = 0;
    {
        oxyra::HeadlessDriver d(std::move(options));
        d.drawEachFrame(true);
        d.start();
        rc = oxyra::runScript(d, script, std::cerr);
        frames = static_cast<long>(d.now() * 60 / 1000 + 0.5);
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    std::printf("scripted game: %ld frames drawn, %s; peak resident memory %.1f MB\n", frames,
                rc == 0 ? "played to the end" : "the script failed", static_cast<double>(use.ru_maxrss) / 1024);
    return rc == 0 ? 0 : 1;
}
