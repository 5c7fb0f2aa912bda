#pragma once
// A shared library opened on first use instead of at start-up.
//
// Loading a library and the ones it needs costs every start, even a run that
// never calls into it. A LazyLibrary names the library by its sonames and
// opens the first of them that loads when a symbol is first asked for; it
// never opens it again, and never closes it. A library that cannot be loaded
// gives null symbols, and error() says why, so that its user can fail the one
// call and the app runs on.
//
// Safe to use from several threads: the library is opened once, by whichever
// thread asks first.
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace oxyra {

class LazyLibrary {
public:
    /// Tried in this order, e.g. {"libcurl.so.4", "libcurl.so"}.
    LazyLibrary(std::initializer_list<const char*> sonames);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    /// The address of `name`, opening the library first if need be; null when
    /// the library cannot be loaded or has no such symbol (error() says which).
    [[nodiscard]] void* symbol(const char* name);

    /// The function `name` of type `F`, or null.
    template <class F>
    [[nodiscard]] F* function(const char* name) {
        return reinterpret_cast<F*>(symbol(name));
    }

    /// Whether the library has been opened in this process (by a symbol
    /// lookup); opens nothing itself.
    [[nodiscard]] bool loaded() const { return handle_.load(std::memory_order_acquire) != nullptr; }

    /// Why the last lookup failed; empty while none has.
    [[nodiscard]] std::string error() const;

private:
    void* open();

    std::vector<std::string> sonames_;
    std::once_flag opened_;
    std::atomic<void*> handle_{nullptr};
    mutable std::mutex errorMutex_;
    std::string error_;  // guarded by errorMutex_
};

}  // namespace oxyra
