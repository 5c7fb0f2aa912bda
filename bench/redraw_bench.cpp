// The cost of drawing a frame of the real app on a large screen, the whole
// screen drawn (as every frame was) against only what changed since the last
// frame: the maze (a rolling ball, beds going out and back, a countdown) and
// the main menu's entry animation (rows flying in), on an iPad's 1536 x 2048
// and a tall phone's 1170 x 2532 (390 x 844 at three pixels a point).
//
// Times are of drawing alone (the app's own step is "step_us"), in CPU time
// of this thread: on a shared machine the wall clock also counts the time
// other work held the core. "drawn" is the share of the screen's pixels the
// frames drew, "skipped" the share of frames that changed nothing and were
// not drawn.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/headless.hpp"
#include "platform/backend/draw/canvas.hpp"
#include "platform/backend/draw/stage_drawing.hpp"

namespace oxyra {
namespace {

/// CPU time of this thread, in microseconds.
double cpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Screen {
    const char* model;
    int w, h;
};
constexpr Screen kScreens[] = {{"iPad", 1536, 2048}, {"iPhone", 1170, 2532}};

std::unique_ptr<HeadlessDriver> startApp(const Screen& s) {
    AppOptions o;
    o.model = s.model;
    o.pixelWidth = s.w;
    o.pixelHeight = s.h;
    const auto dir = std::filesystem::temp_directory_path() / "oxyra-bench-redraw";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "docs");
    o.paths = Paths{OXYRA_DEFAULT_RESOURCES, dir / "docs", dir / "tmp"};
    o.console = [](std::string_view) {};
    o.seed = 7;
    // The terms were seen on an earlier start: no prompt covers the menu.
    if (std::FILE* f = std::fopen((dir / "docs/terms.json").c_str(), "w")) {
        std::fputs("{\"viewed\": true}", f);
        std::fclose(f);
    }
    auto d = std::make_unique<HeadlessDriver>(std::move(o));
    d->start();
    return d;
}

/// Draws one frame the chosen way and returns the pixels it drew.
long long drawOnce(HeadlessDriver& d, StageRedraw* partial) {
    const auto& l = d.rt().launch();
    if (!partial) {
        drawStage(d.rt().stage, l, d.canvas(), l.pixelWidth, l.pixelHeight);
        return static_cast<long long>(l.pixelWidth) * l.pixelHeight;
    }
    long long px = 0;
    for (const PixelRect& r : partial->draw(d.rt().stage, l, d.canvas(), l.pixelWidth, l.pixelHeight))
        px += r.area();
    return px;
}

struct Tally {
    double drawUs = 0, stepUs = 0, pixels = 0, frames = 0, skipped = 0;
    void frame(HeadlessDriver& d, StageRedraw* partial) {
        const double t0 = cpuUs();
        d.frame();
        const double t1 = cpuUs();
        const long long px = drawOnce(d, partial);
        const double t2 = cpuUs();
        stepUs += t1 - t0;
        drawUs += t2 - t1;
        pixels += static_cast<double>(px);
        frames += 1;
        if (px == 0) skipped += 1;
    }
    void report(benchmark::State& state, const Screen& s) const {
        state.counters["draw_us"] = drawUs / frames;
        state.counters["step_us"] = stepUs / frames;
        state.counters["drawn"] = pixels / frames / (static_cast<double>(s.w) * s.h);
        state.counters["skipped"] = skipped / frames;
    }
};

/// range(0): the screen; range(1): 1 draws only what changed, 0 the whole screen.
void BM_MazeFrame(benchmark::State& state) {
    const Screen& s = kScreens[state.range(0)];
    auto d = startApp(s);
    d->ctx().gamestate.set("minigame_3", 1);  // played before: no first-time help
    d->rt().scenes.gotoScene("appdata.main.minigames.maze", {Slide::Left, 500, Params::object()});
    d->advance(600);
    d->tapText("Start");
    StageRedraw redraw;
    const bool partial = state.range(1) != 0;
    drawOnce(*d, partial ? &redraw : nullptr);  // pictures decoded, the first frame whole
    Tally t;
    int n = 0;
    for (auto _ : state) {
        if (n++ % 40 == 0) d->shake(n % 80 ? 0.1f : -0.1f, n % 120 ? -0.2f : 0.2f);  // keeps the ball rolling
        const double t0 = cpuUs();
        t.frame(*d, partial ? &redraw : nullptr);
        state.SetIterationTime((cpuUs() - t0) / 1e6);
    }
    t.report(state, s);
}
BENCHMARK(BM_MazeFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

/// The frames from start-up until the rows have flown in (150 ms apart,
/// each 750 ms), a fresh app each time.
void BM_MenuEntryFrame(benchmark::State& state) {
    const Screen& s = kScreens[state.range(0)];
    const bool partial = state.range(1) != 0;
    Tally t;
    for (auto _ : state) {
        auto d = startApp(s);
        StageRedraw redraw;
        drawOnce(*d, partial ? &redraw : nullptr);
        const double t0 = cpuUs();
        for (int i = 0; i < 100; ++i) t.frame(*d, partial ? &redraw : nullptr);
        state.SetIterationTime((cpuUs() - t0) / 1e6 / 100);
    }
    t.report(state, s);
}
BENCHMARK(BM_MenuEntryFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oxyra
