// Replays the fuzzers' seed corpus (fuzz/corpus/<target>/) through the fuzz
// targets, so every build, the sanitizer build too, runs each input that once
// mattered: the edge cases the corpus was seeded with and the faults the
// fuzzers found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets/targets.hpp"

namespace oxyra::testing {
namespace {
namespace fs = std::filesystem;

struct Target {
    const char* folder;
    int (*run)(const std::uint8_t*, std::size_t);
};

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryInputKeepsItsProperties) {
    const fs::path folder = fs::path(OXYRA_FUZZ_CORPUS_DIR) / GetParam().folder;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_GE(inputs.size(), 5u) << "the seed corpus of " << folder << " is missing";
    for (const fs::path& p : inputs) {
        SCOPED_TRACE(p.filename().string());
        std::ifstream in(p, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        } catch (const fuzz::Failure& f) {
            ADD_FAILURE() << f.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay,
                         ::testing::Values(Target{"saved_files", fuzz::savedFiles},
                                           Target{"script_parser", fuzz::scriptParser},
                                           Target{"line_breaker", fuzz::lineBreaker},
                                           Target{"png_decoder", fuzz::pngDecoder}),
                         [](const auto& param) { return std::string(param.param.folder); });

}  // namespace
}  // namespace oxyra::testing
