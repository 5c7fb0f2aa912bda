#pragma once
// The monkey: random input to the headless app, to shake out crashes, hangs
// and sanitizer reports, and to show that every registered scene can be
// reached. `oxyra --headless --monkey N --seed S` sends N events.
//
// An event is one of: a tap on something on screen that listens for touches
// or taps (a button, a table row, a text with a tap listener, an alert's
// button), a tap, long press, drag or back-and-forth scrub anywhere or from
// such a target, two fingers at once, a held tilt or gravity, a turn of the
// device over time, a shake, a push held for a while, a key, typed text (odd
// UTF-8 included), an alert's button pressed through the alerts, the
// navigation bar's back button, or a wait of one frame to three seconds.
// Targets on screen are favoured, enabled buttons most, and among them the
// ones tapped least often so far and the ones whose last tap led to a scene
// seen least; the back button where it quits a game ("Quit") is rare. So
// random play gets through whole games. Every choice comes from one generator seeded with
// the seed: the same seed, device and documents give the same run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/headless.hpp"

namespace oxyra {

/// What a monkey run did.
struct MonkeyReport {
    std::uint64_t seed = 0;
    std::uint64_t events = 0;  ///< events sent
    std::uint64_t frames = 0;  ///< frames run (1/60 s of virtual time each)
    std::string documents;     ///< what the documents folder held at the start
    /// Every registered scene, and how often each came on screen.
    std::vector<std::string> registered;
    std::map<std::string, std::uint64_t> visits;
    /// Events sent, by kind.
    std::map<std::string, std::uint64_t> kinds;
    /// Key and type events that found a text field with the keyboard focus.
    std::uint64_t intoField = 0;
    /// The longest time one scene stayed on screen without a change, in frames.
    std::uint64_t longestStay = 0;
    std::string longestStayScene;
    /// The most frames one event took (never more than Monkey::kMostFramesPerEvent).
    std::uint64_t mostFramesInOneEvent = 0;

    /// Registered scenes that never came on screen.
    [[nodiscard]] std::vector<std::string> unreached() const;
    /// True when one scene stayed on screen longer than Monkey::kStallFrames:
    /// the app no longer answers input (the run stops there).
    [[nodiscard]] bool stalled() const;
};

class Monkey {
public:
    /// The longest wait, and the most frames any event takes.
    static constexpr double kLongestWaitMs = 3000;
    static constexpr std::uint64_t kMostFramesPerEvent = 240;
    /// Half an hour of virtual time in one scene under random input is a hang:
    /// no scene of the app keeps a player that long.
    static constexpr std::uint64_t kStallFrames = 60ull * 60 * 30;
    /// The back button becomes a target after five seconds of nothing else enabled.
    static constexpr std::uint64_t kBackAfterFrames = 300;

    /// Drives the app of `driver`, which has started.
    Monkey(HeadlessDriver& driver, std::uint64_t seed);

    /// Sends one event.
    void step();
    /// Sends `events` events (fewer when the app stalls) and returns the report.
    const MonkeyReport& run(std::uint64_t events);
    [[nodiscard]] const MonkeyReport& report() const { return report_; }

private:
    /// A whole number in [0, n) and a number in [0, 1), from the generator
    /// alone, so that a seed means the same run with any standard library.
    std::uint64_t below(std::uint64_t n);
    double unit();

    struct Target;
    std::vector<Target> targets();
    void collect(const Node& n, const Bounds& clip, std::vector<Target>& out);
    bool reachable(Target& t);
    double weight(const Target& t);
    /// A point on a target chosen by weight (its key into `key`); none when nothing listens.
    std::optional<Point> pickTarget(std::string* key = nullptr);
    Point anywhere();
    Point inside(const Bounds& b);

    // Time and what is on screen.
    void frames(std::uint64_t n);
    void observe();
    void touch(TouchPhase phase, Point p, int finger = 0);

    // The events.
    void tapTarget();
    void tapAnywhere();
    void hold();
    void drag();
    void scrub();
    void twoFingers();
    void tilt();
    void turn();
    void gravity();
    void upright();
    void shake();
    void push();
    void key();
    void type();
    void alert();
    void back();
    void wait();
    std::string oddText();

    HeadlessDriver& d_;
    std::mt19937_64 gen_;
    MonkeyReport report_;
    std::string scene_;
    std::string kind_ = "start";  ///< the event being sent
    std::uint64_t stay_ = 0, eventFrames_ = 0;
    float tilt_ = 0;
    std::uint64_t enabledSeen_ = 0;  ///< when (in stay_) an enabled target other than back was last seen
    std::map<std::string, std::uint64_t> uses_;   ///< taps per target, by scene and target
    std::map<std::string, std::string> outcome_;  ///< the scene on screen after a target's last tap
};

/// Prints the report: events, frames, scenes reached with their counts, the seed.
void printMonkeyReport(const MonkeyReport& report, std::ostream& out);

/// What a fresh documents folder holds at the start of a run, by seed:
/// nothing (seed % 3 == 0), the three mini-games unlocked (1), or the
/// mini-games unlocked and three games on the scoreboard (2).
enum class MonkeyStart { Fresh, Unlocked, Played };
MonkeyStart monkeyStartFor(std::uint64_t seed);
const char* describe(MonkeyStart start);
/// Writes the saved files of `start` into `documents`; false when it cannot.
bool prepareMonkeyDocuments(const std::filesystem::path& documents, MonkeyStart start);

/// `oxyra --headless --monkey N [--seed S]`: without a seed one is drawn (and
/// printed). Without `ownDocuments` the run gets a fresh documents folder
/// (in the temporary folder, removed afterwards) prepared for the seed; the
/// clock is pinned unless `opt` pins it. 0 when the run went through, 1 when
/// the app stalled; a crash or sanitizer report ends the process before.
int runMonkey(AppOptions opt, std::uint64_t events, std::optional<std::uint64_t> seed, bool ownDocuments,
              std::ostream& out);

}  // namespace oxyra
