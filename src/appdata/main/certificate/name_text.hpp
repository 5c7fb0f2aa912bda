#pragma once
// The player's name as the certificate shows it. The name arrives as UTF-8
// from the text field (German umlauts, kana and kanji, emoji ...), and the
// certificate has room for about 30 bytes of it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

/// The width of a text on one line at a font size (content units).
using MeasureWidth = std::function<float(const std::string& text, float size)>;

struct FittedName {
    std::string text;
    float size;
};

/// A shown name on one line of `width`: as it is at the largest size from
/// `size` down to `minSize` (whole units) at which it fits; when it does not
/// fit even at `minSize`, its longest start that fits there, cut between
/// characters as shownName cuts, followed by "...".
FittedName fitOnOneLine(const std::string& shown, float width, float size, float minSize,
                        const MeasureWidth& measure);

}  // namespace oxyra::appdata::certificate
