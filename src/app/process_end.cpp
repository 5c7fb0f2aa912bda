/*
 * Picks at compile time, then by downloader use, whether teardown can be skipped; endProcess
 * checks neither, so callers must ask mayEndWithoutTeardown first.
 */
#include "app/process_end.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/net/downloader.hpp"

// GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define OXYRA_LEAKS_CHECKED_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OXYRA_LEAKS_CHECKED_AT_EXIT 1
#endif
#endif

namespace oxyra {

bool mayEndWithoutTeardown() {
#ifdef OXYRA_LEAKS_CHECKED_AT_EXIT
    return false;
#else
    return !net::Downloader::everStarted();
#endif
}

void endProcess(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    // Null means every open C output stream; _Exit is not guaranteed to flush them.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace oxyra
