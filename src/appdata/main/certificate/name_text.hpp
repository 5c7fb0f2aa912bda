#pragma once
// The player's name as the certificate shows it. The name arrives as UTF-8
// from the text field (German umlauts, kana and kanji, emoji ...), and the
// certificate has room for about 30 bytes of it.
#include <cstddef>
#include <string>
#include <string_view>

#include "appdata/common/one_line_text.hpp"

namespace oxyra::appdata::certificate {

/// The most bytes of a name that the certificate shows before "...".
inline constexpr std::size_t kShownNameBytes = 30;

/// The most characters (code points) the name field takes.
inline constexpr std::size_t kNameMaxChars = 100;

/// True when the name holds nothing that shows: only spaces of any kind (the
/// no-break, em and ideographic ones among them), zero-width and format
/// characters (joiners, bidi marks, byte order marks) and the like. Such a
/// name counts as no name.
bool isBlankName(std::string_view name);

/// The name itself when it has at most `maxBytes` bytes; otherwise the
/// longest start of it within `maxBytes` that ends between two characters,
/// followed by "...". A character here is what the reader sees as one: an
/// accent, a variation selector, a skin tone or a joined emoji stays with
/// the character before it, and a flag's two letters stay together.
std::string shownName(const std::string& name, std::size_t maxBytes = kShownNameBytes);

// The name is kept to one line by the common fitting (one_line_text.hpp).
using FittedName = appdata::FittedText;
using appdata::fitOnOneLine;
using appdata::MeasureWidth;

}  // namespace oxyra::appdata::certificate
