#pragma once
// A text kept to one line of a given width: drawn smaller, down to a least
// size, then cut between characters with "...". The certificate's name and
// the navigation bar's title are fitted this way.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace oxyra::appdata {

/// What a cut text ends with.
inline constexpr std::string_view kEllipsis = "...";

/// The byte offsets, from 0 up to the end, at which a UTF-8 text may be cut
/// without splitting what the reader sees as one character: an accent, a
/// variation selector, a skin tone or a joined emoji stays with the character
/// before it, and a flag's two letters stay together.
std::vector<std::size_t> cutPoints(std::string_view text);

/// The width of a text on one line at a font size (content units).
using MeasureWidth = std::function<float(const std::string& text, float size)>;

struct FittedText {
    std::string text;
    float size;
};

/// A text on one line of `width`: as it is at the largest size from `size`
/// down to `minSize` (whole units) at which it fits; when it does not fit
/// even at `minSize`, its longest start that fits there, cut at cutPoints,
/// followed by "..." (a "..." it already ends with is not doubled).
FittedText fitOnOneLine(const std::string& text, float width, float size, float minSize,
                        const MeasureWidth& measure);

}  // namespace oxyra::appdata
