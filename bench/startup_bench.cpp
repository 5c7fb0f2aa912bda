// Start-up of the app to its first drawn frame, in this process (headless,
// the canvas's rasteriser, the first screenshot saved). The whole-process
// figures are bench/startup.sh's; the peak memory of a whole game is
// bench/scripted_game.sh's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/headless.hpp"

namespace oxyra {
namespace {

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

}  // namespace
}  // namespace oxyra
