#pragma once
// Application-wide named events ("timeUp", "rowSelected" with `rowId`, ...).
// A dispatch walks a snapshot of the listeners of that name: a listener may
// remove itself or others meanwhile (removed ones are skipped), and one added
// during the dispatch first hears the next event.
#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "platform/core/listener_list.hpp"

namespace oxyra {

struct Event {
    std::string name;
    nlohmann::json fields = nlohmann::json::object();  ///< e.g. {"rowId": 3}
};

class EventBus {
public:
    using Listener = std::function<void(const Event&)>;

    Handle add(const std::string& name, Listener fn) { return lists_[name].add(std::move(fn)); }
    /// Same as cancelling the handle.
    static void remove(Handle& h) { h.cancel(); }
    void dispatch(const Event& ev) {
        auto it = lists_.find(ev.name);
        if (it != lists_.end()) it->second.dispatch(ev);
    }
    void dispatch(const std::string& name, nlohmann::json fields = nlohmann::json::object()) {
        dispatch(Event{name, std::move(fields)});
    }
    [[nodiscard]] std::size_t listeners(const std::string& name) const {
        auto it = lists_.find(name);
        return it == lists_.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, ListenerList<void(const Event&)>> lists_;
};

}  // namespace oxyra
