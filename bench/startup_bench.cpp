// Start-up of the whole app to its first drawn frame (headless, software
// renderer), and the memory of the idle app.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/headless.hpp"

namespace oxyra {
namespace {

long residentKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

AppOptions options() {
    AppOptions o;
    o.model = "iPhone";
    o.pixelWidth = 640;
    o.pixelHeight = 1136;
    const auto dir = std::filesystem::temp_directory_path() / "oxyra-bench-start";
    o.paths = Paths{OXYRA_DEFAULT_RESOURCES, dir / "docs", dir / "tmp"};
    o.console = [](std::string_view) {};
    return o;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessDriver d(options());
        d.start();
        d.screenshot((std::filesystem::temp_directory_path() / "oxyra-bench-start/first.png").string());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleMemory(benchmark::State& state) {
    const long before = residentKiB();
    HeadlessDriver d(options());
    d.start();
    d.advance(3000);  // the menu's entry animation is over
    d.screenshot((std::filesystem::temp_directory_path() / "oxyra-bench-start/idle.png").string());
    for (auto _ : state) d.frame();
    state.counters["rss_total_KiB"] = static_cast<double>(residentKiB());
    state.counters["rss_app_KiB"] = static_cast<double>(residentKiB() - before);
}
BENCHMARK(BM_IdleMemory)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
}  // namespace oxyra
