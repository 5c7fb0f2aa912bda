/*
 * Opens a shared library at the first symbol lookup and keeps its handle for later ones. Lookups
 * go through open(), whose loading step runs once even with several threads, and a failure leaves
 * its reason in a string guarded by a mutex.
 */
#include "platform/system/lazy_library.hpp"

#include <dlfcn.h>

namespace oxyra {

LazyLibrary::LazyLibrary(std::initializer_list<const char*> sonames) : sonames_(sonames.begin(), sonames.end()) {}

void* LazyLibrary::open() {
    // A failed attempt uses up the flag too, so the library is not tried again.
    std::call_once(opened_, [this] {
        std::string why;
        for (const std::string& soname : sonames_) {
            if (void* h = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                // Pairs with the acquire in loaded(), which reads the handle without call_once.
                handle_.store(h, std::memory_order_release);
                return;
            }
            const char* e = dlerror();
            why += (why.empty() ? "" : "; ") + std::string(e ? e : soname + ": cannot be loaded");
        }
        if (sonames_.empty()) why = "no library named";
        const std::lock_guard lock(errorMutex_);
        error_ = why;
    });
    return handle_.load(std::memory_order_acquire);
}

void* LazyLibrary::symbol(const char* name) {
    void* h = open();
    if (!h) return nullptr;
    // dlerror() is per thread; clear it, since a symbol may rightly be null.
    dlerror();
    void* s = dlsym(h, name);
    if (!s) {
        const char* e = dlerror();
        const std::lock_guard lock(errorMutex_);
        error_ = e ? e : std::string(name) + ": no such symbol";
    }
    return s;
}

std::string LazyLibrary::error() const {
    const std::lock_guard lock(errorMutex_);
    return error_;
}

}  // namespace oxyra
