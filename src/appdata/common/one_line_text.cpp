#include "appdata/common/one_line_text.hpp"

#include "platform/text/utf8.hpp"

namespace oxyra::appdata {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

/// Marks that belong to the character before them.
bool extendsPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F)       // combining accents (a decomposed "ü")
           || (c >= 0x1AB0 && c <= 0x1AFF)    // more combining marks
           || (c >= 0x1DC0 && c <= 0x1DFF)    // and their supplement
           || (c >= 0x20D0 && c <= 0x20FF)    // combining marks for symbols (keycaps)
           || (c >= 0xFE20 && c <= 0xFE2F)    // combining half marks
           || (c >= 0x3099 && c <= 0x309A)    // kana voicing marks (a decomposed "が")
           || (c >= 0xFE00 && c <= 0xFE0F)    // variation selectors (emoji or text look)
           || (c >= 0xE0100 && c <= 0xE01EF)  // and their supplement
           || (c >= 0x1F3FB && c <= 0x1F3FF)  // skin tones
           || (c >= 0xE0020 && c <= 0xE007F)  // tags (subdivision flags)
           || c == kZeroWidthJoiner;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

}  // namespace

std::vector<std::size_t> cutPoints(std::string_view name) {
    std::vector<std::size_t> points;
    char32_t previous = 0;
    std::size_t indicators = 0;  // regional indicators right before the current offset
    for (std::size_t i = 0; i < name.size();) {
        const utf8::Decoded d = utf8::decodeAt(name, i);
        const bool joined = i > 0 && (extendsPrevious(d.cp) || previous == kZeroWidthJoiner);
        // A flag is two letters: no cut inside a pair.
        const bool halfFlag = isRegionalIndicator(d.cp) && indicators % 2 == 1;
        if (!joined && !halfFlag) points.push_back(i);
        indicators = isRegionalIndicator(d.cp) ? indicators + 1 : 0;
        previous = d.cp;
        i += d.length;
    }
    points.push_back(name.size());
    return points;
}

FittedText fitOnOneLine(const std::string& shown, float width, float size, float minSize,
                        const MeasureWidth& measure) {
    // Smaller first, a whole unit at a time, as long as it stays readable.
    for (float s = size; s >= minSize; s -= 1)
        if (measure(shown, s) <= width) return {shown, s};
    // Still too wide at the smallest size: cut it by width instead, on whole
    // characters, with the "..." of the byte cut (taken off first, so that it
    // is not doubled).
    std::string_view base = shown;
    if (base.ends_with(kEllipsis)) base.remove_suffix(kEllipsis.size());
    const auto points = cutPoints(base);
    const auto with = [&](std::size_t cut) {
        return std::string(base.substr(0, cut)) + std::string(kEllipsis);
    };
    // The widest start that fits: a binary search over the cuts, as the width
    // only grows with more characters.
    std::size_t lo = 0, hi = points.size();  // points[lo] fits (the empty start is taken to)
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (measure(with(points[mid]), minSize) <= width)
            lo = mid;
        else
            hi = mid;
    }
    return {with(points[lo]), minSize};
}

}  // namespace oxyra::appdata
