// The event bus: typed payloads, and changes to the listener list during a dispatch.
#include "platform/events/event_bus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

// Checks a bus that hands typed payloads to listeners by name. A test adds lambdas under constant
// keys, dispatches, and compares what they wrote to a local log or counter with the expected
// order. A key pairs a name with a payload type, and the small structs here only give keys
// different payloads. Several tests change the listener list from inside a running listener, so
// the expected logs also fix which entries the current walk still visits.
struct Row {
    int rowId = 0;
};
struct Counted {
    std::string n;
};
constexpr EventKey<Row> kRowSelected{"rowSelected"};
constexpr EventKey<> kTimeUp{"timeUp"};
constexpr EventKey<> kNobodyListens{"nobodyListens"};
constexpr EventKey<> kE{"e"};
constexpr EventKey<Counted> kCounted{"counted"};

TEST(EventBus, DeliversThePayloadToListenersOfThatNameInOrder) {
    EventBus bus;
    HandleBag keep;
    std::vector<std::string> log;
    keep.add(bus.add(kRowSelected, [&](const Row& r) { log.push_back("a" + std::to_string(r.rowId)); }));
    keep.add(bus.add(kRowSelected, [&](const Row& r) { log.push_back("b" + std::to_string(r.rowId)); }));
    keep.add(bus.add(kTimeUp, [&] { log.push_back("t"); }));
    bus.dispatch(kRowSelected, {3});
    bus.dispatch(kNobodyListens);
    EXPECT_EQ(log, (std::vector<std::string>{"a3", "b3"}));
    EXPECT_EQ(bus.listeners("rowSelected"), 2u);
    EXPECT_EQ(bus.listeners("nobodyListens"), 0u);
}

TEST(EventBus, OneNameWithTwoPayloadTypesIsRefused) {
    ptest::LogCapture logs;
    EventBus bus;
    int heard = 0;
    Handle ok = bus.add(kRowSelected, [&](const Row&) { ++heard; });
    // The payload type is part of the key's type, so the compiler accepts this second use of the
    // name and the clash can only show at run time.
    constexpr EventKey<Counted> kClash{"rowSelected"};
    Handle refused = bus.add(kClash, [&](const Counted&) { ++heard; });
    EXPECT_TRUE(refused.null());
    bus.dispatch(kClash, {"x"});  // dropped: a listener would misread it
    bus.dispatch(kRowSelected, {1});
    // Only the second dispatch counts: a value of 2 or 3 would mean that the refused listener was
    // stored or that the mismatched payload got through.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(logs.contains("Event rowSelected used with two payload types"));
}

TEST(EventBus, ListenersMayRemoveThemselvesAndOthersDuringADispatch) {
    EventBus bus;
    std::vector<std::string> log;
    // Declared ahead of the lambdas, which capture them by reference: `later` is still empty when
    // the second listener is made and is filled in before the dispatch.
    Handle self, later, earlier;
    earlier = bus.add(kE, [&] { log.push_back("earlier"); });
    self = bus.add(kE, [&] {
        log.push_back("self");
        self.cancel();
        earlier.cancel();  // already called this time: heard nothing more
        later.cancel();    // not yet called: skipped
    });
    later = bus.add(kE, [&] { log.push_back("later"); });
    ScopedHandle last = bus.add(kE, [&] { log.push_back("last"); });
    bus.dispatch(kE);
    EXPECT_EQ(log, (std::vector<std::string>{"earlier", "self", "last"}));
    log.clear();
    bus.dispatch(kE);
    EXPECT_EQ(log, (std::vector<std::string>{"last"}));
    EXPECT_EQ(bus.listeners("e"), 1u);
    self.cancel();  // twice: harmless
}

TEST(EventBus, ListenerAddedDuringADispatchFirstHearsTheNextEvent) {
    EventBus bus;
    std::vector<std::string> log;
    HandleBag added;
    bool once = false;
    ScopedHandle first = bus.add(kCounted, [&](const Counted& ev) {
        log.push_back("first" + ev.n);
        // std::exchange returns the old value, so only event 1 adds a listener. Otherwise event 2
        // would add one more.
        if (!std::exchange(once, true))
            added.add(bus.add(kCounted, [&](const Counted& ev2) { log.push_back("new" + ev2.n); }));
    });
    bus.dispatch(kCounted, {"1"});
    bus.dispatch(kCounted, {"2"});
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "first2", "new2"}));
}

TEST(EventBus, NestedDispatchAndListenersOfOtherNamesAddedMeanwhile) {
    EventBus bus;
    std::vector<std::string> log;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) names.push_back("name" + std::to_string(i));
    HandleBag keep;
    int depth = 0;
    keep.add(bus.add(kE, [&] {
        log.push_back("e" + std::to_string(depth));
        // The depth goes up before the nested dispatch, so the inner call logs e1 and does not
        // recurse again.
        if (depth++ == 0) {
            // Adding listeners of many new names must not disturb the walk.
            for (const auto& n : names) keep.add(bus.add(EventKey<>{n.c_str()}, [] {}));
            bus.dispatch(kE);
        }
    }));
    keep.add(bus.add(kE, [&] { log.push_back("second"); }));
    bus.dispatch(kE);
    // The nested dispatch runs to its end first (e1, second), then the outer walk resumes with its
    // own "second".
    EXPECT_EQ(log, (std::vector<std::string>{"e0", "e1", "second", "second"}));
}

TEST(EventBus, HandleOutlivingTheBusIsHarmless) {
    Handle h;
    {
        EventBus bus;
        h = bus.add(kE, [] {});
        EXPECT_TRUE(h.active());
    }
    EXPECT_FALSE(h.active());
    h.cancel();
}

}  // namespace
}  // namespace oxyra
