#pragma once
// The fuzz targets: each takes one input of arbitrary bytes, runs it through
// the code under test and checks what must hold for every input. The libFuzzer
// programs (fuzz/fuzzer.cpp) and the corpus replay test both call them, so a
// corpus file that once found a fault keeps guarding against it.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace oxyra::fuzz {

/// A property that should hold for every input did not.
struct Failure : std::logic_error {
    using std::logic_error::logic_error;
};

/// Throws a Failure naming the property when `holds` is false.
inline void check(bool holds, const std::string& property) {
    if (!holds) throw Failure(property);
}

/// The input as a saved file (scores.json, unlockedMinigames.json,
/// settings.json), read through the file readers and the game records.
int savedFiles(const std::uint8_t* data, std::size_t size);
/// The input as a headless script.
int scriptParser(const std::uint8_t* data, std::size_t size);
/// The first bytes choose a line width and a measure; the rest is the text.
int lineBreaker(const std::uint8_t* data, std::size_t size);
/// The input as a PNG, through both picture decoders.
int pngDecoder(const std::uint8_t* data, std::size_t size);

}  // namespace oxyra::fuzz
