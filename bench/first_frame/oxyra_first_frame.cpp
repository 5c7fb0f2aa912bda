// The app's start-up to a first frame, as a whole process: the same command
// line and start-up as build/oxyra. Prints the wall-clock time (seconds since
// the epoch) at which the frame it waits for exists, and stops there; what
// comes after (closing, exiting) is not its business. Paired with
// sdl_first_frame by bench/startup.sh, which reads the clock before starting it.
//
//   oxyra_first_frame [OXYRA OPTIONS]               the first frame shown in a window
//   oxyra_first_frame --rows [OXYRA OPTIONS]        the first frame shown with every
//                                                   main-menu row on screen
//   oxyra_first_frame --headless [OXYRA OPTIONS]    the first frame's pixels, headless
//   oxyra_first_frame --entry [OXYRA OPTIONS]       the main menu's entry animation alone:
//       from the first frame shown to the first with every row drawn and nothing
//       moving, prints "entry CPU_MS WALL_MS" (the whole process's processor time,
//       every thread), then stays open, still, until closed (bench/idle_window.sh)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/headless.hpp"
#include "app/window.hpp"
#include "platform/display/group.hpp"

namespace {

void printNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%.6f\n", std::chrono::duration<double>(now).count());
    std::fflush(stdout);
}

/// Whether a node lies, at least in part, inside the content area.
bool onScreen(const oxyra::Node& n, const oxyra::LaunchConfig& l) {
    const oxyra::Bounds b = n.contentBounds();
    return n.effectivelyVisible() && b.xMax > 0 && b.xMin < l.contentWidth && b.yMax > 0 &&
           b.yMin < l.contentHeight;
}

/// The main menu names its five rows' buttons and labels "1" to "5"; a row is
/// drawn when both are on screen.
bool everyRowDrawn(const oxyra::Runtime& rt) {
    int drawn[6] = {};
    std::vector<const oxyra::Group*> groups{rt.stage.rootPtr().get()};
    while (!groups.empty()) {
        const oxyra::Group* g = groups.back();
        groups.pop_back();
        for (const auto& child : g->children()) {
            const std::string& id = child->id;
            if (id.size() == 1 && id[0] >= '1' && id[0] <= '5' && onScreen(*child, rt.launch())) ++drawn[id[0] - '0'];
            if (const auto* sub = dynamic_cast<const oxyra::Group*>(child.get())) groups.push_back(sub);
        }
    }
    for (int row = 1; row <= 5; ++row)
        if (drawn[row] < 2) return false;
    return true;
}

/// Processor time of the whole process so far (every thread), in ms.
double cpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The window's callback for --entry: notes the first frame, reports once
/// the animation has ended, and keeps the window open.
struct EntryTimer {
    double cpu0 = -1, wall0 = 0;
    bool reported = false;
    bool operator()(const oxyra::Runtime& rt) {
        if (cpu0 < 0) {
            cpu0 = cpuMs(), wall0 = wallMs();
        } else if (!reported && !rt.animator.moving() && everyRowDrawn(rt)) {
            std::printf("entry %.1f %.1f\n", cpuMs() - cpu0, wallMs() - wall0);
            std::fflush(stdout);
            reported = true;
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool rows = false, headless = false, entry = false;
    while (!args.empty() && (args[0] == "--rows" || args[0] == "--headless" || args[0] == "--entry")) {
        (args[0] == "--rows" ? rows : args[0] == "--headless" ? headless : entry) = true;
        args.erase(args.begin());
    }
    oxyra::CliOptions cli;
    if (auto error = oxyra::parseCli(args, cli)) {
        std::cerr << "oxyra_first_frame: " << *error << '\n';
        return 2;
    }
    oxyra::AppOptions options;
    if (auto error = oxyra::appOptions(cli, options)) {
        std::cerr << "oxyra_first_frame: " << *error << '\n';
        return 2;
    }
    if (headless) {
        oxyra::HeadlessDriver d(std::move(options));
        d.drawEachFrame(true);
        d.start();  // start-up and its first frame, drawn
        printNow();
        return 0;
    }
    if (entry) return oxyra::runWindow(std::move(options), EntryTimer{});
    bool seen = false;
    const int rc = oxyra::runWindow(std::move(options), [&](const oxyra::Runtime& rt) {
        if (rows && !everyRowDrawn(rt)) return true;
        printNow();
        seen = true;
        return false;
    });
    return seen ? rc : 1;
}
