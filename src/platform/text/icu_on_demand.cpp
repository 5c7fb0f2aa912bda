// ICU's line breaking, loaded on the first Japanese text that wraps instead
// of at start-up.
//
// Only Japanese needs ICU: its phrase breaking (the "lw=phrase" keyword)
// keeps words such as 振る or 捨て together, which the app's own rules cannot
// tell. Most runs show no Japanese, so the app links no ICU: each ICU
// function it calls is defined here and forwards to the real one, which the
// first call loads with dlopen. ICU's names carry its major version
// (ubrk_open_72), so the library of the version the headers name is loaded.
//
// A function the phrase breaker starts to use must be added below (the link
// says which one is missing). Without an installed ICU the functions report
// U_MISSING_RESOURCE_ERROR, and Japanese is broken by the app's own rules.
#include <unicode/ubrk.h>
#include <unicode/uvernum.h>

#include "platform/system/lazy_library.hpp"

namespace {

#define OXYRA_ICU_STRING(x) #x
#define OXYRA_ICU_NAME(x) OXYRA_ICU_STRING(x)  // the versioned name, as a string

/// The real function, or null when ICU cannot be loaded.
template <class F>
F* real(const char* name) {
    static oxyra::LazyLibrary library{"libicuuc.so." U_ICU_VERSION_SHORT};
    return library.function<F>(name);
}

}  // namespace

// Defines `name` with the declared signature; without ICU it sets `status`
// (when it has one) and gives `failed`.
#define OXYRA_ICU_FORWARD(ret, name, params, args, failed, status)          \
    ret name params {                                                       \
        static auto* const fn = real<decltype(name)>(OXYRA_ICU_NAME(name)); \
        if (!fn) {                                                          \
            status;                                                         \
            return failed;                                                  \
        }                                                                   \
        return fn args;                                                     \
    }

extern "C" {

OXYRA_ICU_FORWARD(UBreakIterator*, ubrk_open,
                  (UBreakIteratorType type, const char* locale, const UChar* text, int32_t length,
                   UErrorCode* status),
                  (type, locale, text, length, status), nullptr, *status = U_MISSING_RESOURCE_ERROR)
OXYRA_ICU_FORWARD(void, ubrk_setText,
                  (UBreakIterator * bi, const UChar* text, int32_t length, UErrorCode* status),
                  (bi, text, length, status), void(), *status = U_MISSING_RESOURCE_ERROR)
OXYRA_ICU_FORWARD(int32_t, ubrk_first, (UBreakIterator * bi), (bi), UBRK_DONE, (void)0)
OXYRA_ICU_FORWARD(int32_t, ubrk_next, (UBreakIterator * bi), (bi), UBRK_DONE, (void)0)
OXYRA_ICU_FORWARD(void, ubrk_close, (UBreakIterator * bi), (bi), void(), (void)0)

}  // extern "C"
