#pragma once
// A quick reader for the JSON the app ships and saves. nlohmann::json's own
// parser spends about 80 instructions a byte (it keeps every character of a
// token for its error messages): the 69 kB translation table alone took 7.7
// million instructions, a sixth of the headless start-up to the first frame.
// This reader builds the same value in one pass over the bytes (2 million),
// for the plain documents the app's files are, and declines anything else,
// which nlohmann::json then reads (or refuses) as before.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace oxyra::files {

/// The value nlohmann::json::parse(text) gives, when `text` keeps to objects,
/// arrays, strings (any escape but \u), integers of up to 18 digits, true,
/// false and null, nested no deeper than kJsonDepthLimit, with nothing but
/// blanks around it. Nothing for any other text, valid JSON (a fraction, a \u
/// escape, a byte-order mark) or not: the caller asks nlohmann::json then.
std::optional<nlohmann::json> parsePlainJson(std::string_view text);

}  // namespace oxyra::files
