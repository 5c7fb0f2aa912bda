#pragma once
// Where Japanese text may end a line between phrases (bunsetsu): 振って |
// ください, not 振 | って. Japanese writes no spaces, and a line that ends
// inside a word leaves its last kana alone on the next line. ICU knows the
// phrases; it is loaded on the first call (src/platform/text/icu_on_demand.cpp).
// The browser build has no ICU, and there the answer is always "unknown".
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace oxyra {

/// The indexes into `text` of the characters a phrase starts with, in
/// order: 0 first, text.size() (the end of the text) last. Spaces belong to
/// the phrase before them. Nullopt when ICU is not at hand or fails.
std::optional<std::vector<std::size_t>> japanesePhraseStarts(std::u32string_view text);

}  // namespace oxyra
