#include "platform/text/phrase_breaks.hpp"

#ifdef OXYRA_HAVE_ICU
#include <unicode/ubrk.h>

#include <memory>
#endif

namespace oxyra {

#ifdef OXYRA_HAVE_ICU
namespace {

struct CloseIterator {
    void operator()(UBreakIterator* bi) const { ubrk_close(bi); }
};
using IteratorPtr = std::unique_ptr<UBreakIterator, CloseIterator>;

/// One iterator for the thread, opened on first use: opening one reads the
/// phrase dictionary, setting a new text does not.
UBreakIterator* iterator() {
    thread_local const IteratorPtr it = [] {
        UErrorCode status = U_ZERO_ERROR;
        IteratorPtr opened(ubrk_open(UBRK_LINE, "ja@lw=phrase", nullptr, 0, &status));
        return U_SUCCESS(status) ? std::move(opened) : IteratorPtr();
    }();
    return it.get();
}

}  // namespace

std::optional<std::vector<std::size_t>> japanesePhraseStarts(std::u32string_view text) {
    UBreakIterator* bi = iterator();
    if (!bi) return std::nullopt;
    // UTF-16 for ICU, remembering which character each unit belongs to.
    std::u16string units;
    std::vector<std::size_t> owner;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            owner.insert(owner.end(), 2, i);
        } else {
            units.push_back(static_cast<char16_t>(c));
            owner.push_back(i);
        }
    }
    owner.push_back(text.size());
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(bi, units.data(), static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::vector<std::size_t> starts{0};
    ubrk_first(bi);
    for (int32_t b = ubrk_next(bi); b != UBRK_DONE; b = ubrk_next(bi)) starts.push_back(owner[b]);
    // The iterator points into `units`: leave it on no text.
    ubrk_setText(bi, u"", 0, &status);
    if (starts.back() != text.size()) starts.push_back(text.size());
    return starts;
}

#else

std::optional<std::vector<std::size_t>> japanesePhraseStarts(std::u32string_view) { return std::nullopt; }

#endif

}  // namespace oxyra
