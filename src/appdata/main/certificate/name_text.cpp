#include "appdata/main/certificate/name_text.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/text/utf8.hpp"

namespace oxyra::appdata::certificate {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

/// What shows nothing on its own: the Unicode spaces (White_Space), the
/// format characters (category Cf: zero-width space and joiners, word
/// joiner, byte order mark, bidi marks and embeddings ...) and the other
/// default-ignorable characters (Hangul fillers, variation selectors ...).
bool isBlank(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kBlank[] = {
        {0x0009, 0x000D},   {0x0020, 0x0020},   {0x0085, 0x0085},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
        {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},
        {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
        {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    for (const Range& r : kBlank)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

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

/// The byte offsets, from 0 up to the end, at which the name may be cut
/// without splitting what the reader sees as one character.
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

constexpr std::string_view kEllipsis = "...";

}  // namespace

bool isBlankName(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const utf8::Decoded d = utf8::decodeAt(name, i);
        if (!isBlank(d.cp)) return false;
        i += d.length;
    }
    return true;
}

std::string shownName(const std::string& name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    const auto points = cutPoints(name);
    // The last cut within the limit (there is always 0).
    const auto after = std::upper_bound(points.begin(), points.end(), maxBytes);
    return name.substr(0, *std::prev(after)) + std::string(kEllipsis);
}

FittedName fitOnOneLine(const std::string& shown, float width, float size, float minSize,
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

}  // namespace oxyra::appdata::certificate
