#include "appdata/main/certificate/name_text.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "appdata/common/one_line_text.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra::appdata::certificate {

namespace {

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

}  // namespace oxyra::appdata::certificate
