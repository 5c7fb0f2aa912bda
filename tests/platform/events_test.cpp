// The event bus: fields, and changes to the listener list during a dispatch.
#include "platform/events/event_bus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oxyra {
namespace {

TEST(EventBus, DeliversFieldsToListenersOfThatNameInOrder) {
    EventBus bus;
    std::vector<std::string> log;
    bus.add("rowSelected",
            [&](const Event& e) { log.push_back("a" + std::to_string(e.fields.value("rowId", -1))); });
    bus.add("rowSelected",
            [&](const Event& e) { log.push_back("b" + std::to_string(e.fields.value("rowId", -1))); });
    bus.add("timeUp", [&](const Event&) { log.push_back("t"); });
    bus.dispatch("rowSelected", {{"rowId", 3}});
    bus.dispatch("nobodyListens");
    EXPECT_EQ(log, (std::vector<std::string>{"a3", "b3"}));
    EXPECT_EQ(bus.listeners("rowSelected"), 2u);
    EXPECT_EQ(bus.listeners("nobodyListens"), 0u);
}

TEST(EventBus, ListenersMayRemoveThemselvesAndOthersDuringADispatch) {
    EventBus bus;
    std::vector<std::string> log;
    Handle self, later, earlier;
    earlier = bus.add("e", [&](const Event&) { log.push_back("earlier"); });
    self = bus.add("e", [&](const Event&) {
        log.push_back("self");
        EventBus::remove(self);
        earlier.cancel();  // already called this time: heard nothing more
        later.cancel();    // not yet called: skipped
    });
    later = bus.add("e", [&](const Event&) { log.push_back("later"); });
    auto last = bus.add("e", [&](const Event&) { log.push_back("last"); });
    bus.dispatch("e");
    EXPECT_EQ(log, (std::vector<std::string>{"earlier", "self", "last"}));
    log.clear();
    bus.dispatch("e");
    EXPECT_EQ(log, (std::vector<std::string>{"last"}));
    EXPECT_EQ(bus.listeners("e"), 1u);
    self.cancel();  // twice: harmless
}

TEST(EventBus, ListenerAddedDuringADispatchFirstHearsTheNextEvent) {
    EventBus bus;
    std::vector<std::string> log;
    std::vector<Handle> added;
    bus.add("e", [&](const Event& ev) {
        log.push_back("first" + ev.fields.value("n", std::string()));
        if (added.empty())
            added.push_back(bus.add(
                "e", [&](const Event& ev2) { log.push_back("new" + ev2.fields.value("n", std::string())); }));
    });
    bus.dispatch("e", {{"n", "1"}});
    bus.dispatch("e", {{"n", "2"}});
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "first2", "new2"}));
}

TEST(EventBus, NestedDispatchAndListenersOfOtherNamesAddedMeanwhile) {
    EventBus bus;
    std::vector<std::string> log;
    int depth = 0;
    Handle other;
    bus.add("e", [&](const Event&) {
        log.push_back("e" + std::to_string(depth));
        if (depth++ == 0) {
            // Adding listeners of many new names must not disturb the walk.
            for (int i = 0; i < 50; ++i) bus.add("name" + std::to_string(i), [](const Event&) {});
            bus.dispatch("e");
        }
    });
    bus.add("e", [&](const Event&) { log.push_back("second"); });
    bus.dispatch("e");
    EXPECT_EQ(log, (std::vector<std::string>{"e0", "e1", "second", "second"}));
}

TEST(EventBus, HandleOutlivingTheBusIsHarmless) {
    Handle h;
    {
        EventBus bus;
        h = bus.add("e", [](const Event&) {});
        EXPECT_TRUE(h.active());
    }
    EXPECT_FALSE(h.active());
    h.cancel();
}

}  // namespace
}  // namespace oxyra
