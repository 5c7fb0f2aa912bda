/*
 * Builds the platform objects that scenes share and wires them together. Members are constructed
 * in the order the class declares them, so the launch settings, paths and clock are ready before
 * the random generator, text engine and display that read them. Saving a node goes to a function
 * that may be unset, and stepping a world to a listener list.
 */
#include "platform/services.hpp"

#include "platform/core/log.hpp"
#include "platform/text/text_engine_factory.hpp"

namespace oxyra {

namespace {
std::uint64_t seedFrom(const ServicesOptions& o, const Clock& c) {
    // Without a seed the clock's second is used: pinnedStart 1000 gives seed 1000.
    return o.seed.value_or(static_cast<std::uint64_t>(c.seconds()));
}
LaunchConfig checked(LaunchConfig l) {
    // frameMs() divides by this rate, so it must stay above zero.
    if (l.fps <= 0) l.fps = 60;
    return l;
}
}  // namespace

Services::Services(ServicesOptions opt)
    : launch_(checked(opt.launch)),
      paths(opt.paths),
      clock(opt.pinnedStart, opt.virtualTime),
      random(seedFrom(opt, clock), opt.seed.has_value()),
      text(makeTextEngine(paths, pixelsPerUnit(launch_, launch_.pixelWidth, launch_.pixelHeight))),
      display(stage, text, launch_.contentWidth, launch_.contentHeight),
      widgets(display, animator, keyboard),
      sceneLayer(display.newGroup()),
      downloader(opt.downloads),
      alerts(display, stage.overlay()),
      system(opt.system ? std::move(opt.system) : std::make_unique<RecordingServices>()),
      lifetimes_{animator,
                 events,
                 stage,
                 accelerometer,
                 downloader,
                 alerts,
                 [this](PhysicsWorld& w) { return stepPhysics(w); }},
      scenes(*sceneLayer, animator, launch_.contentWidth, &lifetimes_) {
    // An open alert answers Return and Escape before a text field under it.
    keyboard.keysFirst = [this](Key k) { return alerts.key(k); };
}

Services::~Services() = default;

bool Services::saveNodePng(Node& node, const std::filesystem::path& file) {
    if (!snapshot_) {
        logLine("Could not save " + file.string() + ": nothing draws yet");
        return false;
    }
    return snapshot_(node, file);
}

Handle Services::stepPhysics(PhysicsWorld& world) {
    // The listener keeps only a reference, so cancel the handle before `world` is destroyed.
    return worlds_.add([&world](double dtMs) { world.step(dtMs); });
}

}  // namespace oxyra
