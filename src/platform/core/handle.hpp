#pragma once
// Handles for things that outlive the call that started them: tweens, timers,
// event listeners, downloads, accelerometer listeners.
//
// A Handle is a small copyable value. The system that runs the thing keeps the
// shared Entry; the handle keeps only a weak reference, so cancelling a handle
// whose thing has finished, was cancelled already, or whose system is gone is
// harmless. A null handle (default-constructed) exists and does nothing.
//
// ScopedHandle owns a Handle and cancels it when destroyed; HandleBag owns many.
// Scenes start things through their Lifetime, which keeps the handles in bags
// and cancels them when the scene exits or is destroyed.

#include <memory>
#include <utility>
#include <vector>

namespace oxyra {

namespace detail {
/// Shared state of one running thing. The owning system checks `active` before
/// every step and drops the entry once it is false.
struct Entry {
    virtual ~Entry() = default;
    bool active = true;
    /// Called once, on the first cancel(), while the entry is still active.
    virtual void onCancel() {}
};
}  // namespace detail

class Handle {
public:
    Handle() = default;
    explicit Handle(std::weak_ptr<detail::Entry> entry) : entry_(std::move(entry)) {}

    /// Stops the thing. Harmless on a null, finished or cancelled handle.
    void cancel() {
        if (auto e = entry_.lock(); e && e->active) {
            e->active = false;
            e->onCancel();
        }
        entry_.reset();
    }
    /// True while the thing is still running or pending.
    [[nodiscard]] bool active() const {
        auto e = entry_.lock();
        return e && e->active;
    }
    [[nodiscard]] bool null() const { return entry_.expired(); }
    /// Says that nothing will cancel the thing: it runs on by itself until it
    /// ends (or its system goes). For what must outlive every scene.
    void detach() const {}

private:
    std::weak_ptr<detail::Entry> entry_;
};

/// Owns one handle and cancels it on destruction or reassignment.
class ScopedHandle {
public:
    ScopedHandle() = default;
    ScopedHandle(Handle h) : h_(h) {}  // NOLINT: implicit by design
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& o) noexcept : h_(std::exchange(o.h_, Handle{})) {}
    ScopedHandle& operator=(ScopedHandle&& o) noexcept {
        if (this != &o) {
            h_.cancel();
            h_ = std::exchange(o.h_, Handle{});
        }
        return *this;
    }
    ScopedHandle& operator=(Handle h) {
        h_.cancel();
        h_ = h;
        return *this;
    }
    ~ScopedHandle() { h_.cancel(); }

    void cancel() { h_.cancel(); }
    [[nodiscard]] bool active() const { return h_.active(); }
    [[nodiscard]] Handle get() const { return h_; }

private:
    Handle h_;
};

/// Many handles, all cancelled together (on clear() or destruction).
class HandleBag {
public:
    HandleBag() = default;
    HandleBag(const HandleBag&) = delete;
    HandleBag& operator=(const HandleBag&) = delete;
    ~HandleBag() { clear(); }

    Handle add(Handle h) {
        // Drop finished ones now and then so a long-lived bag stays small.
        if (handles_.size() >= 64 && handles_.size() % 64 == 0) compact();
        handles_.push_back(h);
        return h;
    }
    void clear() {
        auto hs = std::move(handles_);
        handles_.clear();
        for (auto& h : hs) h.cancel();
    }

private:
    void compact() {
        std::erase_if(handles_, [](const Handle& h) { return !h.active(); });
    }
    std::vector<Handle> handles_;
};

}  // namespace oxyra
