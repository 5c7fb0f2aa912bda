// Stepping 1,000 running tweens and 1,000 pending timers, one frame at a time.
#include <benchmark/benchmark.h>

#include "platform/anim/animator.hpp"
#include "platform/display/group.hpp"
#include "platform/display/rect.hpp"

namespace oxyra {
namespace {

void BM_TweensAndTimers(benchmark::State& state) {
    Animator anim;
    auto root = std::make_shared<Group>();
    std::vector<std::shared_ptr<Rect>> nodes;
    std::vector<Handle> handles;
    for (int i = 0; i < 1000; ++i) {
        auto r = std::make_shared<Rect>(10, 10);
        root->insert(r);
        nodes.push_back(r);
        // Long tweens and far timers, so all 2,000 stay live while timing.
        handles.push_back(
            anim.to(r, {.x = 300.0f, .alpha = 0.0f}, {.time = 1e9, .easing = Easing::InOutQuad}));
        handles.push_back(anim.after(1e9 + i, [] {}));
    }
    double now = 0;
    for (auto _ : state) {
        now += 1000.0 / 60;
        anim.step(now);
    }
    state.counters["tweens"] = static_cast<double>(anim.runningTweens());
    state.counters["timers"] = static_cast<double>(anim.pendingTimers());
}
BENCHMARK(BM_TweensAndTimers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oxyra
