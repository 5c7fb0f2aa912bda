#pragma once
// The runtime: the platform services of one running app (what scenes see,
// platform/services.hpp) plus what only a backend may do with them: run the
// frame loop, feed raw pixel input, and install how nodes are drawn to files.
// Backends (a window, or headless) own a Runtime; there are no global
// singletons.
//
// One frame, in this order: accelerometer updates due, timers, tweens and
// frame listeners, physics of the worlds that scenes own, download results,
// mail results, removal of discarded scenes; then the backend draws.
#include <filesystem>
#include <functional>

#include "platform/services.hpp"

namespace oxyra {

using RuntimeOptions = ServicesOptions;

class Runtime : public Services {
public:
    explicit Runtime(RuntimeOptions opt) : Services(std::move(opt)) {}
    ~Runtime() = default;

    /// Runs one frame at app time `now` (ms since start). Times never go back.
    /// True when the frame may have changed the screen (a timer fired,
    /// something moved, a game read the sensor, a download ended).
    bool frame(double now);
    /// How long (ms) the backend may sleep waiting for input before the next
    /// frame is needed: 0 while anything moves or runs, else until the next
    /// timer is due (at most `cap`, and at most a fifth of a second while a
    /// mail program runs).
    [[nodiscard]] double idleMs(double cap = 1000) const;
    /// A touch at a pixel position of a screen of this size, stamped with
    /// `arrivedAt`, the app time (ms) it came in: the clock of the last frame
    /// is that of before the loop slept, and a quick tap stamped with it
    /// would look long. Never earlier than the last frame.
    void touchAtPixel(TouchPhase phase, float px, float py, int id, int pixelWidth, int pixelHeight,
                      double arrivedAt);
    /// A turn of the wheel at a pixel position, `dy` content units (positive: down).
    void wheelAtPixel(float px, float py, float dy, int pixelWidth, int pixelHeight);
    /// How saveNodePng draws (the backend's canvas); empty once it is gone.
    void setSnapshot(std::function<bool(Node&, const std::filesystem::path&)> fn) {
        snapshot_ = std::move(fn);
    }

private:
    double last_ = 0;
};

}  // namespace oxyra
