#include "platform/runtime/runtime.hpp"

#include <algorithm>

namespace oxyra {

namespace {
/// While a mail program runs, how often (ms) the loop wakes to see whether it
/// has ended: soon enough for its failure to be told at once, rarely enough
/// to cost nothing while the program stays open for an hour.
constexpr double kMailPollMs = 200;
}  // namespace

bool Runtime::frame(double now) {
    now = std::max(now, last_);
    last_ = now;
    clock.setNow(now);
    bool changed = accelerometer.step(now);
    const double before = animator.now();
    changed = animator.step(now) || changed;
    changed = changed || worlds_.size() > 0;
    worlds_.dispatch(now - before);
    changed = changed || downloader.active() > 0;  // a result may arrive now
    downloader.pump();
    changed = system->poll() || changed;  // a mail was handed over
    scenes.collect();
    return changed;
}

double Runtime::idleMs(double cap) const {
    if (animator.moving() || worlds_.size() > 0 || accelerometer.listening() || downloader.active() > 0 ||
        scenes.inTransition() || system->hasResults())
        return 0;
    if (system->waiting()) cap = std::min(cap, kMailPollMs);
    const auto due = animator.nextTimerDue();
    if (!due) return cap;
    return std::clamp(*due - last_, 0.0, cap);
}

void Runtime::touchAtPixel(TouchPhase phase, float px, float py, int id, int pw, int ph, double arrivedAt) {
    Affine inv;
    if (!contentToPixels(launch(), pw, ph).inverse(inv)) return;
    const Point p = inv.apply({px, py});
    stage.touch(phase, p.x, p.y, id, std::max(arrivedAt, clock.now()));
}

void Runtime::wheelAtPixel(float px, float py, float dy, int pw, int ph) {
    Affine inv;
    if (!contentToPixels(launch(), pw, ph).inverse(inv)) return;
    const Point p = inv.apply({px, py});
    stage.wheel(p.x, p.y, dy);
}

}  // namespace oxyra
