// libcurl, loaded on the first call into it instead of at start-up.
//
// libcurl and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH,
// IDN, HTTP/2, compressors) took about 7 ms of the app's 18 ms of loading
// libraries, and the first screens download nothing. So the app links no
// libcurl: each curl function it calls is defined here and forwards to the
// real one, which the first call loads with dlopen. Every call after that is
// one indirect jump.
//
// A function the downloader starts to use must be added below (the link says
// which one is missing). Without an installed libcurl every download fails
// with an error result (the init functions give null), and the app still runs.
#define CURL_DISABLE_TYPECHECK  // the type-checking macros would rename the definitions
#include <curl/curl.h>

#include <cstdarg>

#include "platform/system/lazy_library.hpp"

namespace {

/// The real function, or null when libcurl cannot be loaded.
template <class F>
F* real(const char* name) {
    static oxyra::LazyLibrary library{"libcurl.so.4", "libcurl.so"};
    return library.function<F>(name);
}

constexpr const char* kMissing = "libcurl could not be loaded";

}  // namespace

// Defines `name` with the declared signature; `failed` is what it gives
// without libcurl.
#define OXYRA_CURL_FORWARD(ret, name, params, args, failed) \
    ret name params {                                        \
        static auto* const fn = real<decltype(name)>(#name); \
        if (!fn) return failed;                              \
        return fn args;                                      \
    }

extern "C" {

OXYRA_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
OXYRA_CURL_FORWARD(void, curl_global_cleanup, (void), (), void())
OXYRA_CURL_FORWARD(void, curl_free, (void* p), (p), void())

OXYRA_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
OXYRA_CURL_FORWARD(void, curl_easy_cleanup, (CURL * h), (h), void())
OXYRA_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode c), (c), kMissing)

OXYRA_CURL_FORWARD(CURLM*, curl_multi_init, (void), (), nullptr)
OXYRA_CURL_FORWARD(CURLMcode, curl_multi_cleanup, (CURLM * m), (m), CURLM_BAD_HANDLE)
OXYRA_CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * m, CURL* h), (m, h), CURLM_BAD_HANDLE)
OXYRA_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * m, CURL* h), (m, h), CURLM_BAD_HANDLE)
OXYRA_CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * m, int* running), (m, running), CURLM_BAD_HANDLE)
OXYRA_CURL_FORWARD(CURLMcode, curl_multi_poll,
                   (CURLM * m, struct curl_waitfd extra[], unsigned int n, int timeoutMs, int* ret),
                   (m, extra, n, timeoutMs, ret), CURLM_BAD_HANDLE)
OXYRA_CURL_FORWARD(CURLMcode, curl_multi_wakeup, (CURLM * m), (m), CURLM_BAD_HANDLE)
OXYRA_CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * m, int* queued), (m, queued), nullptr)
OXYRA_CURL_FORWARD(const char*, curl_multi_strerror, (CURLMcode c), (c), kMissing)

OXYRA_CURL_FORWARD(CURLSH*, curl_share_init, (void), (), nullptr)
OXYRA_CURL_FORWARD(CURLSHcode, curl_share_cleanup, (CURLSH * s), (s), CURLSHE_INVALID)

OXYRA_CURL_FORWARD(CURLU*, curl_url, (void), (), nullptr)
OXYRA_CURL_FORWARD(void, curl_url_cleanup, (CURLU * u), (u), void())
OXYRA_CURL_FORWARD(CURLUcode, curl_url_get, (CURLU * u, CURLUPart what, char** part, unsigned int flags),
                   (u, what, part, flags), CURLUE_BAD_HANDLE)
OXYRA_CURL_FORWARD(CURLUcode, curl_url_set, (CURLU * u, CURLUPart what, const char* part, unsigned int flags),
                   (u, what, part, flags), CURLUE_BAD_HANDLE)

// The variadic ones take exactly one more argument, whose type the option's
// number gives (curl numbers options by type: long, object pointer, function
// pointer, curl_off_t, blob); it is read and passed on as that type.

CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
    static auto* const fn = real<decltype(curl_easy_setopt)>("curl_easy_setopt");
    if (!fn) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = fn(h, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        rc = fn(h, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        rc = fn(h, option, va_arg(ap, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        rc = fn(h, option, va_arg(ap, curl_off_t));
    else
        rc = fn(h, option, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

CURLMcode curl_multi_setopt(CURLM* m, CURLMoption option, ...) {
    static auto* const fn = real<decltype(curl_multi_setopt)>("curl_multi_setopt");
    if (!fn) return CURLM_BAD_HANDLE;
    va_list ap;
    va_start(ap, option);
    CURLMcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = fn(m, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        rc = fn(m, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        rc = fn(m, option, va_arg(ap, void (*)()));
    else
        rc = fn(m, option, va_arg(ap, curl_off_t));
    va_end(ap);
    return rc;
}

// Every info is returned through a pointer.
CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
    static auto* const fn = real<decltype(curl_easy_getinfo)>("curl_easy_getinfo");
    if (!fn) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    const CURLcode rc = fn(h, info, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

// Which data to share is an int, the lock functions are function pointers,
// their user data a pointer.
CURLSHcode curl_share_setopt(CURLSH* s, CURLSHoption option, ...) {
    static auto* const fn = real<decltype(curl_share_setopt)>("curl_share_setopt");
    if (!fn) return CURLSHE_INVALID;
    va_list ap;
    va_start(ap, option);
    CURLSHcode rc;
    switch (option) {
        case CURLSHOPT_SHARE:
        case CURLSHOPT_UNSHARE:
            rc = fn(s, option, va_arg(ap, int));
            break;
        case CURLSHOPT_LOCKFUNC:
        case CURLSHOPT_UNLOCKFUNC:
            rc = fn(s, option, va_arg(ap, void (*)()));
            break;
        default:
            rc = fn(s, option, va_arg(ap, void*));
            break;
    }
    va_end(ap);
    return rc;
}

}  // extern "C"
