// One libFuzzer program per target: OXYRA_FUZZ_TARGET names the function.
#include <cstdio>
#include <cstdlib>

#include "targets/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        return oxyra::fuzz::OXYRA_FUZZ_TARGET(data, size);
    } catch (const oxyra::fuzz::Failure& f) {
        std::fprintf(stderr, "fuzz property failed: %s\n", f.what());
        std::abort();  // libFuzzer saves the input as a crash
    }
}
