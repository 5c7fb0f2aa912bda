#pragma once
// A list of listeners that is safe to change while it is being called: a
// dispatch walks a snapshot, skips listeners removed meanwhile, and listeners
// added during a dispatch first hear the next one.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/handle.hpp"

namespace oxyra {

template <class Signature>
class ListenerList;

template <class R, class... Args>
class ListenerList<R(Args...)> {
public:
    using Fn = std::function<R(Args...)>;

    Handle add(Fn fn) {
        auto e = std::make_shared<Item>();
        e->fn = std::move(fn);
        if (list_.size() > 16) prune();
        list_.push_back(e);
        return Handle(e);
    }

    /// Calls every listener in order of adding.
    void dispatch(Args... args) {
        const auto snapshot = list_;
        for (const auto& e : snapshot)
            if (e->active) e->fn(args...);
        prune();
    }

    /// Calls listeners in order until one returns true; returns whether one did.
    bool dispatchUntilHandled(Args... args) requires std::is_same_v<R, bool> {
        const auto snapshot = list_;
        bool handled = false;
        for (const auto& e : snapshot)
            if (e->active && e->fn(args...)) {
                handled = true;
                break;
            }
        prune();
        return handled;
    }

    [[nodiscard]] std::size_t size() const {
        std::size_t n = 0;
        for (const auto& e : list_) n += e->active ? 1 : 0;
        return n;
    }
    void clear() {
        for (auto& e : list_) e->active = false;
        list_.clear();
    }

private:
    struct Item : detail::Entry {
        Fn fn;
    };
    void prune() {
        std::erase_if(list_, [](const std::shared_ptr<Item>& e) { return !e->active; });
    }
    std::vector<std::shared_ptr<Item>> list_;
};

}  // namespace oxyra
