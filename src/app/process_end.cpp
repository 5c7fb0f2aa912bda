#include "app/process_end.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

// GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define OXYRA_LEAKS_CHECKED_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OXYRA_LEAKS_CHECKED_AT_EXIT 1
#endif
#endif

namespace oxyra {

#ifndef OXYRA_LEAKS_CHECKED_AT_EXIT
namespace {
/// Loaded by the first download (src/platform/net/curl_on_demand.cpp), and
/// only then; RTLD_NOLOAD only looks.
bool curlLoaded() {
    for (const char* name : {"libcurl.so.4", "libcurl.so"}) {
        if (void* h = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(h);
            return true;
        }
    }
    return false;
}
}  // namespace
#endif

bool mayEndWithoutTeardown() {
#ifdef OXYRA_LEAKS_CHECKED_AT_EXIT
    return false;
#else
    return !curlLoaded();
#endif
}

void endProcess(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace oxyra
