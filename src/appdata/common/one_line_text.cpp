#include "appdata/common/one_line_text.hpp"

#include "platform/text/utf8.hpp"

namespace oxyra::appdata {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

/// The vowel signs, viramas and other marks of the Indic scripts from
/// Devanagari to Malayalam, whose blocks share one layout: signs at the start
/// of the block, the nukta, the dependent vowels and the virama in the middle,
/// the vocalic vowel signs after the letters.
bool isIndicMark(char32_t c) {
    if (c < 0x0900 || c > 0x0D7F) return false;
    const char32_t at = c & 0x7F;
    return at <= 0x03 || (at >= 0x3A && at <= 0x4F && at != 0x3D) || (at >= 0x51 && at <= 0x57) || at == 0x62 ||
           at == 0x63;
}

/// Marks of the other scripts a name may be written in: Hebrew points,
/// Arabic vowel marks, Sinhala, Thai, Lao, Tibetan, Myanmar and Khmer signs.
bool isScriptMark(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kMarks[] = {
        {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7},
        {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
        {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0D81, 0x0D83}, {0x0DCA, 0x0DDF}, {0x0DF2, 0x0DF3},
        {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC},
        {0x0EC8, 0x0ECE}, {0x0F71, 0x0F84}, {0x102B, 0x103E}, {0x1056, 0x1059}, {0x17B4, 0x17D3},
    };
    for (const Range& r : kMarks)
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
           || c == kZeroWidthJoiner || isIndicMark(c) || isScriptMark(c);
}

/// A virama that joins the next consonant to its own into one conjunct
/// ("र्म" is one letter to the reader): no cut after it.
bool joinsNext(char32_t c) {
    return c == 0x094D || c == 0x09CD || c == 0x0A4D || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D ||
           c == 0x0CCD || c == 0x0D4D || c == 0x1039 || c == 0x17D2;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

}  // namespace

std::vector<std::size_t> cutPoints(std::string_view name) {
    std::vector<std::size_t> points;
    char32_t previous = 0;
    std::size_t indicators = 0;  // regional indicators right before the current offset
    for (std::size_t i = 0; i < name.size();) {
        const utf8::Decoded d = utf8::decodeAt(name, i);
        const bool joined = i > 0 && (extendsPrevious(d.cp) || previous == kZeroWidthJoiner || joinsNext(previous));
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
