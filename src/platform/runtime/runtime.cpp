#include "platform/runtime/runtime.hpp"

#include <algorithm>

namespace oxyra {

void Runtime::frame(double now) {
    now = std::max(now, last_);
    last_ = now;
    clock.setNow(now);
    accelerometer.step(now);
    const double before = animator.now();
    animator.step(now);
    worlds_.dispatch(now - before);
    downloader.pump();
    scenes.collect();
}

void Runtime::touchAtPixel(TouchPhase phase, float px, float py, int id, int pw, int ph) {
    Affine inv;
    if (!contentToPixels(launch(), pw, ph).inverse(inv)) return;
    const Point p = inv.apply({px, py});
    stage.touch(phase, p.x, p.y, id, clock.now());
}

}  // namespace oxyra
