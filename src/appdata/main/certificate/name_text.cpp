#include "appdata/main/certificate/name_text.hpp"

#include <vector>

#include "platform/text/utf8.hpp"

namespace oxyra::appdata::certificate {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isBlank(char32_t c) { return c == U' ' || c == 0xA0 || c == 0x3000; }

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

struct Char {
    std::size_t start;
    char32_t cp;
};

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
    // The code points with their first bytes, and the end as the last boundary.
    std::vector<Char> chars;
    std::size_t i = 0;
    while (i < name.size()) {
        const utf8::Decoded d = utf8::decodeAt(name, i);
        chars.push_back({i, d.cp});
        i += d.length;
    }
    chars.push_back({name.size(), 0});
    // The last boundary within the limit.
    std::size_t k = 0;  // index into chars: the cut is before chars[k]
    while (k + 1 < chars.size() && chars[k + 1].start <= maxBytes) ++k;
    // Move back while the cut would split what the reader sees as one character.
    const auto splits = [&](std::size_t at) {
        if (at == 0 || at + 1 >= chars.size()) return false;
        if (extendsPrevious(chars[at].cp) || chars[at - 1].cp == kZeroWidthJoiner) return true;
        if (isRegionalIndicator(chars[at].cp)) {
            std::size_t run = 0;  // regional indicators right before the cut
            for (std::size_t j = at; j > 0 && isRegionalIndicator(chars[j - 1].cp); --j) ++run;
            return run % 2 == 1;
        }
        return false;
    };
    while (splits(k)) --k;
    return name.substr(0, chars[k].start) + "...";
}

}  // namespace oxyra::appdata::certificate
