#include "platform/text/line_breaker.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/phrase_breaks.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

struct Char {
    std::size_t pos;
    char32_t cp;
};

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool isBreakSpace(char32_t c) { return c == ' ' || c == '\t'; }

// clang-format off
// Characters that allow a break on either side: Han, kana, CJK punctuation and
// symbols, fullwidth and halfwidth forms.
bool isCjk(char32_t c) {
    return inRange(c, 0x2E80, 0x2FFF)       // radicals, Kangxi, description characters
           || inRange(c, 0x3000, 0x303F)    // CJK symbols and punctuation
           || inRange(c, 0x3040, 0x30FF)    // hiragana, katakana
           || inRange(c, 0x3100, 0x312F)    // bopomofo
           || inRange(c, 0x3190, 0x33FF)    // kanbun .. CJK compatibility, small katakana extension
           || inRange(c, 0x3400, 0x4DBF)    // extension A
           || inRange(c, 0x4E00, 0x9FFF)    // unified ideographs
           || inRange(c, 0xF900, 0xFAFF)    // compatibility ideographs
           || inRange(c, 0xFE30, 0xFE4F)    // compatibility forms
           || inRange(c, 0xFF00, 0xFFEF)    // fullwidth and halfwidth forms
           || inRange(c, 0x20000, 0x3FFFF);  // extensions B and later
}
// clang-format on

// Never at the start of a line (kinsoku): closing brackets and punctuation,
// the prolonged sound mark, small kana, iteration marks and their Latin kin.
constexpr std::u32string_view kClosing =
    U",.;:!?)]}%»’”›‼⁇⁈⁉‥…"              // Latin and general punctuation
    U"、。々〻〉》」』】〕〗〙〛〟"      // CJK punctuation, iteration marks
    U"ぁぃぅぇぉっゃゅょゎゕゖゝゞ゠"    // small hiragana, iteration marks
    U"ァィゥェォッャュョヮヵヶ・ーヽヾ"  // small katakana, middle dot, prolonged sound mark
    U"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"  // small katakana extension
    U"！％），．：；？］｝｠"            // fullwidth
    U"｡｣､･ｰｧｨｩｪｫｬｭｮｯ";                   // halfwidth

// Never at the end of a line: opening brackets and quotes.
constexpr std::u32string_view kOpening =
    U"([{¡«¿‘“„‹"
    U"〈《「『【〔〖〘〚〝"
    U"（［｛｟｢";

bool isClosing(char32_t c) { return kClosing.find(c) != std::u32string_view::npos; }
bool isOpening(char32_t c) { return kOpening.find(c) != std::u32string_view::npos; }

// Marks that belong to the character before them.
bool isCombining(char32_t c) {
    return inRange(c, 0x0300, 0x036F) || inRange(c, 0x1AB0, 0x1AFF) || inRange(c, 0x1DC0, 0x1DFF) ||
           inRange(c, 0x20D0, 0x20FF) || inRange(c, 0xFE00, 0xFE0F) || inRange(c, 0xFE20, 0xFE2F) ||
           inRange(c, 0x3099, 0x309A) || inRange(c, 0xE0100, 0xE01EF) || c == 0x200D;
}

// Glue on both sides: no-break spaces, word joiner, zero-width joiner.
bool isGlue(char32_t c) { return c == 0x00A0 || c == 0x202F || c == 0x2060 || c == 0xFEFF || c == 0x200D; }

bool isHyphen(char32_t c) { return c == '-' || c == 0x2010 || c == 0x2013; }

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool noBreakBefore(char32_t c) { return isClosing(c) || isCombining(c) || isGlue(c); }
bool noBreakAfter(char32_t c) { return isOpening(c) || isGlue(c); }

// May a line end between chars[i] and chars[i + 1] (neither a space)?
bool breakBetween(const std::vector<Char>& chars, std::size_t i) {
    const char32_t prev = chars[i].cp, next = chars[i + 1].cp;
    if (noBreakAfter(prev) || noBreakBefore(next)) return false;
    if (isCjk(prev) || isCjk(next)) return true;
    // After a hyphen inside a word: "pH-Wert" but not "-5", "a -b" or "3-4".
    return isHyphen(prev) && i > 0 && !isBreakSpace(chars[i - 1].cp) && !isHyphen(chars[i - 1].cp) &&
           !isDigit(next);
}

// A place where a line may end: the line takes the bytes before lineEnd, the
// next one starts at nextStart (after the dropped spaces).
struct Break {
    std::size_t lineEnd;
    std::size_t nextStart;
};

std::vector<Break> findBreaks(std::string_view p, const std::vector<Char>& chars) {
    std::vector<Break> breaks;
    const std::size_t n = chars.size();
    for (std::size_t i = 0; i < n;) {
        if (isBreakSpace(chars[i].cp)) {
            const std::size_t a = i;
            while (i < n && isBreakSpace(chars[i].cp)) ++i;
            if (a == 0) continue;  // leading spaces belong to the text
            if (i == n) {
                // Trailing spaces hang: dropped if they do not fit.
                breaks.push_back({chars[a].pos, p.size()});
            } else if (!noBreakAfter(chars[a - 1].cp) && !noBreakBefore(chars[i].cp)) {
                breaks.push_back({chars[a].pos, chars[i].pos});
            }
            continue;
        }
        if (i + 1 < n && !isBreakSpace(chars[i + 1].cp) && breakBetween(chars, i))
            breaks.push_back({chars[i + 1].pos, chars[i + 1].pos});
        ++i;
    }
    breaks.push_back({p.size(), p.size()});  // the end of the paragraph
    return breaks;
}

// Where to cut a piece with no allowed break that is too wide: the last
// character boundary that fits, at least one character in.
std::size_t emergencyCut(std::string_view p, const std::vector<Char>& chars, std::size_t start,
                         std::size_t end, float maxWidth, const MeasureFn& measure) {
    std::vector<std::size_t> cuts;
    for (std::size_t k = 1; k < chars.size(); ++k) {
        const std::size_t pos = chars[k].pos;
        if (pos <= start) continue;
        if (pos >= end) break;
        if (isCombining(chars[k].cp) || chars[k - 1].cp == 0x200D) continue;
        cuts.push_back(pos);
    }
    if (cuts.empty()) return end;
    // Largest cut that fits (binary search; widths grow with length).
    std::size_t lo = 0, hi = cuts.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (measure(p.substr(start, cuts[mid] - start)) <= maxWidth)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? cuts[0] : cuts[lo - 1];
}

// A paragraph ready to be filled: its characters, every place a line may end
// and, for Japanese, the subset of them between phrases (the same list when
// the text has no phrases to keep).
struct Paragraph {
    std::string_view text;
    std::vector<Char> chars;
    std::vector<Break> breaks;
    std::vector<Break> phraseBreaks;
    const std::vector<Break>& preferred() const { return phraseBreaks.empty() ? breaks : phraseBreaks; }
};

// The last break of `list` after `start` whose line still fits, or none.
// Gallop forward, then bisect, so a line costs O(log n) measurements even
// when every character of a CJK paragraph is a break. The lines of a
// paragraph mostly hold about as many breaks as the one before (`hint`, which
// this updates): that many is tried first, so a line of a long paragraph
// costs three or four measurements, each a shaping of the line, not eight.
// A paragraph's first line tries the break its first piece's width per byte
// points to. The break found is the same either way, widths growing with the
// text.
std::optional<Break> lastFitting(const Paragraph& para, const std::vector<Break>& list, std::size_t start,
                                 float maxWidth, const MeasureFn& measure, std::size_t& hint) {
    const auto firstIt = std::upper_bound(list.begin(), list.end(), start,
                                          [](std::size_t s, const Break& b) { return s < b.lineEnd; });
    const std::size_t first = static_cast<std::size_t>(firstIt - list.begin());
    auto fits = [&](std::size_t k) {
        return measure(para.text.substr(start, list[k].lineEnd - start)) <= maxWidth;
    };
    if (first == list.size()) return std::nullopt;
    const std::size_t firstBytes = list[first].lineEnd - start;
    const float firstWidth = measure(para.text.substr(start, firstBytes));
    if (firstWidth > maxWidth) return std::nullopt;
    if (hint == 0 && firstWidth > 0) {
        const auto bytes = static_cast<std::size_t>(maxWidth / firstWidth * static_cast<float>(firstBytes));
        const auto end = std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
                                          start + bytes, [](std::size_t e, const Break& b) { return e < b.lineEnd; });
        const auto fitting = static_cast<std::size_t>(end - list.begin());  // breaks up to the estimate
        hint = fitting > first + 1 ? fitting - first - 1 : 0;
    }
    std::size_t good = first, step = 1;
    std::size_t bad = list.size();
    if (const std::size_t guess = first + hint; hint > 0 && guess < list.size()) {
        if (fits(guess))
            good = guess;
        else
            bad = guess;
    }
    while (good + step < bad) {
        if (fits(good + step)) {
            good += step;
            step *= 2;
        } else {
            bad = good + step;
            break;
        }
    }
    while (bad - good > 1) {
        const std::size_t mid = good + (bad - good) / 2;
        if (fits(mid))
            good = mid;
        else
            bad = mid;
    }
    hint = good - first;
    return list[good];
}

struct Lines {
    std::vector<std::string_view> lines;
    std::size_t cuts = 0;    ///< lines that end inside a phrase or an unbreakable piece
    std::size_t splits = 0;  ///< of those, the ones inside an unbreakable piece
};

// Fills lines greedily: each ends at the last phrase break that fits, else at
// the last break of any kind that fits (a phrase wider than the line), else
// inside an unbreakable piece.
Lines fill(const Paragraph& para, float maxWidth, const MeasureFn& measure) {
    const std::string_view p = para.text;
    Lines result;
    std::vector<std::string_view>& out = result.lines;
    std::size_t start = 0;
    std::size_t preferredHint = 0, anyHint = 0;
    while (start < p.size()) {
        std::optional<Break> best = lastFitting(para, para.preferred(), start, maxWidth, measure, preferredHint);
        if (!best && !para.phraseBreaks.empty()) {
            best = lastFitting(para, para.breaks, start, maxWidth, measure, anyHint);
            if (best) ++result.cuts;
        }
        if (!best) {
            const Break next = *std::upper_bound(para.breaks.begin(), para.breaks.end(), start,
                                                 [](std::size_t s, const Break& b) { return s < b.lineEnd; });
            const std::size_t cut = emergencyCut(p, para.chars, start, next.lineEnd, maxWidth, measure);
            if (cut < next.lineEnd) {
                // Spaces kept inside an unbreakable piece ("Bonjour !") do not
                // end or start the split lines.
                std::size_t lineEnd = cut;
                while (lineEnd > start && isBreakSpace(static_cast<unsigned char>(p[lineEnd - 1]))) --lineEnd;
                out.push_back(p.substr(start, (lineEnd > start ? lineEnd : cut) - start));
                ++result.cuts;
                ++result.splits;
                start = cut;
                while (start < p.size() && isBreakSpace(static_cast<unsigned char>(p[start]))) ++start;
                continue;
            }
            best = next;  // a single character: it goes on a line of its own
        }
        out.push_back(p.substr(start, best->lineEnd - start));
        start = best->nextStart;
    }
    return result;
}

// A line of one or two characters (its marks and spaces not counted) reads as
// a fragment: "る" under "約10秒間、勢いよく振".
bool isShort(std::string_view line) {
    int n = 0;
    for (std::size_t pos = 0; pos < line.size() && n <= 2;) {
        const utf8::Decoded d = utf8::decodeAt(line, pos);
        if (!isBreakSpace(d.cp) && !isCombining(d.cp)) ++n;
        pos += d.length;
    }
    return n <= 2;
}

std::size_t countShort(const Lines& l) {
    return static_cast<std::size_t>(std::count_if(l.lines.begin(), l.lines.end(), isShort));
}

// The same number of lines at the narrowest width that still gives that
// number without cutting more phrases, found by bisection: the lines come out
// about equally long, so no fragment is left over at the end. Kept only when
// it leaves fewer short lines. A narrower width must not split a piece that
// the greedy lines kept whole ("30 mmHg", a Latin word amid kana): that would
// trade a short last line for a word or a number and its unit torn apart.
Lines balance(const Paragraph& para, float maxWidth, const MeasureFn& measure, Lines greedy) {
    Lines best = greedy;
    float lo = 0, hi = maxWidth;
    // A 256th of the width is below a pixel for every box the app draws.
    for (int i = 0; i < 8; ++i) {
        const float mid = (lo + hi) / 2;
        Lines trial = fill(para, mid, measure);
        if (trial.lines.size() == greedy.lines.size() && trial.cuts <= greedy.cuts &&
            trial.splits <= greedy.splits) {
            hi = mid;
            best = std::move(trial);
        } else {
            lo = mid;
        }
    }
    return countShort(best) < countShort(greedy) ? best : greedy;
}

bool hasCjk(const std::vector<Char>& chars) {
    return std::any_of(chars.begin(), chars.end(), [](const Char& c) { return isCjk(c.cp); });
}

// The breaks that fall between Japanese phrases; empty when ICU cannot say.
std::vector<Break> phraseBreaksOf(const Paragraph& para) {
    std::u32string cps;
    for (const Char& c : para.chars) cps.push_back(c.cp);
    const auto starts = japanesePhraseStarts(cps);
    if (!starts) return {};
    std::vector<std::size_t> startBytes;
    for (std::size_t i : *starts)
        startBytes.push_back(i < para.chars.size() ? para.chars[i].pos : para.text.size());
    std::vector<Break> out;
    for (const Break& b : para.breaks)
        if (std::binary_search(startBytes.begin(), startBytes.end(), b.nextStart)) out.push_back(b);
    return out;
}

void breakParagraph(std::string_view p, float maxWidth, const MeasureFn& measure, CjkLanguage language,
                    std::vector<std::string>& out) {
    // Not a positive width (a NaN from a layout too): no width to wrap at. A
    // NaN would otherwise fit nothing and put every character on its own line.
    if (!(maxWidth > 0) || p.empty()) {
        out.emplace_back(p);
        return;
    }
    Paragraph para{p, {}, {}, {}};
    for (std::size_t pos = 0; pos < p.size();) {
        const utf8::Decoded d = utf8::decodeAt(p, pos);
        para.chars.push_back({pos, d.cp});
        pos += d.length;
    }
    para.breaks = findBreaks(p, para.chars);
    const bool cjk = hasCjk(para.chars);
    // ICU is asked (and loaded) only for Japanese that needs more than a line.
    if (cjk && language == CjkLanguage::Japanese && !(measure(p) <= maxWidth))
        para.phraseBreaks = phraseBreaksOf(para);

    Lines lines = fill(para, maxWidth, measure);
    // Latin text keeps its greedy lines: a short last word there is ordinary.
    if (cjk && lines.lines.size() > 1 && countShort(lines) > 0)
        lines = balance(para, maxWidth, measure, lines);
    for (std::string_view line : lines.lines) out.emplace_back(line);
}

}  // namespace

std::vector<std::string> breakLines(std::string_view utf8, float maxWidth, const MeasureFn& measure,
                                    CjkLanguage language) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (true) {
        const std::size_t nl = utf8.find('\n', begin);
        std::string_view p =
            utf8.substr(begin, nl == std::string_view::npos ? std::string_view::npos : nl - begin);
        if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
        breakParagraph(p, maxWidth, measure, language, lines);
        if (nl == std::string_view::npos) break;
        begin = nl + 1;
    }
    return lines;
}

}  // namespace oxyra
