// The line breaker on any bytes, at any width, with measures of several kinds,
// read as Chinese or as Japanese (ICU's phrases).
// It must lose no text (only the spaces at a break and the "\r" of "\r\n" go),
// never cut inside a UTF-8 sequence, always make progress, and keep every line
// within the width unless the line is one character with its marks.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/text/line_breaker.hpp"
#include "platform/text/utf8.hpp"
#include "targets/targets.hpp"

namespace oxyra::fuzz {
namespace {

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

/// Characters that belong to the one before them, so no line may start with
/// one: combining marks, variation selectors and what follows a joiner.
bool isMark(char32_t c) {
    return inRange(c, 0x0300, 0x036F) || inRange(c, 0x1AB0, 0x1AFF) || inRange(c, 0x1DC0, 0x1DFF) ||
           inRange(c, 0x20D0, 0x20FF) || inRange(c, 0xFE00, 0xFE0F) || inRange(c, 0xFE20, 0xFE2F) ||
           inRange(c, 0x3099, 0x309A) || inRange(c, 0xE0100, 0xE01EF) || c == 0x200D;
}

bool isWide(char32_t c) { return inRange(c, 0x2E80, 0x9FFF) || inRange(c, 0xF900, 0xFAFF) || c >= 0x20000; }

/// The code points of a text, invalid bytes one each as the breaker counts them.
std::vector<char32_t> decode(std::string_view s, std::vector<std::size_t>* starts = nullptr) {
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < s.size();) {
        const utf8::Decoded d = utf8::decodeAt(s, pos);
        if (starts) starts->push_back(pos);
        out.push_back(d.cp);
        pos += d.length;
    }
    return out;
}

/// Widths that grow (not strictly) with the text, as a font's do.
float measureWith(int kind, std::string_view s) {
    switch (kind) {
        case 0:  // one unit a byte
            return static_cast<float>(s.size());
        case 1:  // one a character
            return static_cast<float>(decode(s).size());
        case 2: {  // a terminal's columns: wide CJK, zero-width marks
            float w = 0;
            for (char32_t c : decode(s)) w += isMark(c) ? 0.0f : isWide(c) ? 2.0f : 1.0f;
            return w;
        }
        default:  // the same width for any text: only the first character ever fits alone
            return s.empty() ? 0.0f : 3.0f;
    }
}

float widthFrom(std::uint8_t b) {
    switch (b) {
        case 0:
            return 0;  // wrapping off
        case 1:
            return -5;
        case 2:
            return std::numeric_limits<float>::infinity();
        case 3:
            return std::numeric_limits<float>::quiet_NaN();
        default:
            return static_cast<float>(b - 3) * 0.5f;
    }
}

bool isBreakSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int lineBreaker(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return -1;
    const float maxWidth = widthFrom(data[0]);
    const int kind = data[1] % 4;
    const CjkLanguage language = (data[1] & 4) ? CjkLanguage::Japanese : CjkLanguage::Chinese;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const MeasureFn measure = [kind](std::string_view s) { return measureWith(kind, s); };

    const std::vector<std::string> lines = breakLines(text, maxWidth, measure, language);

    // The paragraphs the breaker sees: split at "\n", a "\r" before it dropped.
    std::vector<std::string_view> paragraphs;
    for (std::size_t begin = 0;;) {
        const std::size_t nl = text.find('\n', begin);
        std::string_view p = text.substr(begin, nl == std::string_view::npos ? text.npos : nl - begin);
        if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
        paragraphs.push_back(p);
        if (nl == std::string_view::npos) break;
        begin = nl + 1;
    }
    const bool whole = !(maxWidth > 0) || std::isinf(maxWidth);  // no wrapping, or room for anything

    std::size_t li = 0;
    for (std::string_view p : paragraphs) {
        if (whole || p.empty()) {
            check(li < lines.size() && lines[li] == p, "a paragraph that needs no wrapping is one line");
            ++li;
            continue;
        }
        std::vector<std::size_t> starts;
        const std::vector<char32_t> cps = decode(p, &starts);
        starts.push_back(p.size());
        auto boundary = [&](std::size_t pos) {
            return std::binary_search(starts.begin(), starts.end(), pos);
        };
        std::size_t pos = 0;
        do {
            check(li < lines.size(), "every part of a paragraph is on some line");
            const std::string& line = lines[li++];
            check(!line.empty(), "a line of a non-empty paragraph holds at least one character");
            check(p.compare(pos, line.size(), line) == 0, "lines follow the text in order, losing nothing");
            const std::size_t end = pos + line.size();
            check(boundary(pos) && boundary(end), "no line starts or ends inside a UTF-8 sequence");
            if (!(measure(line) <= maxWidth)) {
                // Over the width only when it cannot be cut: one character and its marks.
                const std::size_t firstChar = static_cast<std::size_t>(
                    std::lower_bound(starts.begin(), starts.end(), pos) - starts.begin());
                for (std::size_t k = firstChar + 1; starts[k] < end; ++k)
                    check(isMark(cps[k]) || cps[k - 1] == 0x200D,
                          "a line wider than the width is a single character with its marks");
            }
            pos = end;
            while (pos < p.size() && isBreakSpace(p[pos])) ++pos;
        } while (pos < p.size());
    }
    check(li == lines.size(), "no lines beyond the text");
    return 0;
}

}  // namespace oxyra::fuzz
