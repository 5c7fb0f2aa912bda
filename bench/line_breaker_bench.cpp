// Breaking a long feedback text of the question banks into lines, in the three
// kinds of script: Latin (greedy), Chinese (balanced when a fragment is left)
// and Japanese (ICU's phrases, then balanced). Every character is one unit
// wide, so the figures are the breaker's own cost, the font's shaping aside;
// "measures" counts the pieces measured, each a shaping of a line in the app.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/line_breaker.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

float perChar(std::string_view s) {
    float n = 0;
    for (std::size_t pos = 0; pos < s.size(); pos += utf8::decodeAt(s, pos).length) ++n;
    return n;
}

void breakAt(benchmark::State& state, const std::string& text, float width, CjkLanguage language) {
    std::size_t lines = 0, measures = 0;
    for (auto _ : state) {
        measures = 0;
        auto out = breakLines(text, width, [&](std::string_view s) { return ++measures, perChar(s); }, language);
        lines = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["measures"] = static_cast<double>(measures);
}

void BM_BreakLatin(benchmark::State& state) {
    breakAt(state,
            "Activate the safety device or remove the needle one-handed, drop it into the sharps container "
            "and cap the syringe. Recapping with both hands causes needlestick injuries.",
            30, CjkLanguage::Chinese);
}
BENCHMARK(BM_BreakLatin)->Unit(benchmark::kMicrosecond);

void BM_BreakChinese(benchmark::State& state) {
    breakAt(state,
            "正确。股动脉位置深、侧支循环差、难以压迫，且紧邻的股静脉有误采静脉血的风险。应首选桡动脉。", 14,
            CjkLanguage::Chinese);
}
BENCHMARK(BM_BreakChinese)->Unit(benchmark::kMicrosecond);

void BM_BreakJapanese(benchmark::State& state) {
    breakAt(state,
            "安全機構を作動させるか片手で針を外し、針捨て容器に捨ててシリンジに栓をします。"
            "両手でのリキャップは針刺し事故の原因になります。",
            17, CjkLanguage::Japanese);
}
BENCHMARK(BM_BreakJapanese)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oxyra
