#pragma once
// Application-wide named events ("timeUp", "rowSelected", ...). Each name is
// declared once as an EventKey with the type of what it carries, so a
// listener gets a typed payload and a misspelt name does not compile:
//
//   inline constexpr EventKey<RowSelected> rowSelected{"rowSelected"};
//   bus.dispatch(rowSelected, RowSelected{3});
//
// A dispatch walks a snapshot of the listeners of that name: a listener may
// remove itself or others meanwhile (removed ones are skipped), and one added
// during the dispatch first hears the next event.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "platform/core/listener_list.hpp"
#include "platform/core/log.hpp"

namespace oxyra {

/// The payload of events that carry nothing.
struct NoPayload {};

template <class Payload = NoPayload>
struct EventKey {
    const char* name;
};

class EventBus {
public:
    /// Listens for the event until the handle is cancelled. A name already in
    /// use with another payload type is refused (a null handle, a log line).
    template <class P>
    [[nodiscard]] Handle add(EventKey<P> key, std::type_identity_t<std::function<void(const P&)>> fn) {
        Channel* c = channel(key.name, typeid(P));
        if (!c) return {};
        return c->list.add([fn = std::move(fn)](const void* p) { fn(*static_cast<const P*>(p)); });
    }
    /// The same for a listener that needs nothing of the payload.
    template <class P>
    [[nodiscard]] Handle add(EventKey<P> key, std::type_identity_t<std::function<void()>> fn) {
        return add(key, std::function<void(const P&)>([fn = std::move(fn)](const P&) { fn(); }));
    }
    template <class P>
    void dispatch(EventKey<P> key, const std::type_identity_t<P>& payload = {}) {
        if (Channel* c = channel(key.name, typeid(P))) c->list.dispatch(&payload);
    }
    [[nodiscard]] std::size_t listeners(std::string_view name) const {
        auto it = channels_.find(name);
        return it == channels_.end() ? 0 : it->second.list.size();
    }

private:
    struct Channel {
        std::type_index type;
        ListenerList<void(const void*)> list;
    };
    Channel* channel(const char* name, std::type_index type) {
        auto it = channels_.find(std::string_view(name));
        if (it == channels_.end()) it = channels_.emplace(name, Channel{type, {}}).first;
        if (it->second.type != type) {
            logLine(std::string("Event ") + name + " used with two payload types");
            return nullptr;
        }
        return &it->second;
    }
    std::map<std::string, Channel, std::less<>> channels_;
};

}  // namespace oxyra
