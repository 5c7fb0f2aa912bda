#include "platform/runtime/runtime.hpp"

#include <SDL_image.h>

#include <algorithm>

#include "platform/core/log.hpp"

namespace oxyra {

Affine contentToPixels(const LaunchConfig& cfg, int pw, int ph) {
    const float sx = static_cast<float>(pw) / cfg.contentWidth;
    const float sy = static_cast<float>(ph) / cfg.contentHeight;
    if (cfg.scaling == Scaling::Stretch) return Affine::scale(sx, sy);
    const float s = std::min(sx, sy);
    const float ox = (static_cast<float>(pw) - cfg.contentWidth * s) / 2;
    const float oy = (static_cast<float>(ph) - cfg.contentHeight * s) / 2;
    return Affine::translate(ox, oy) * Affine::scale(s, s);
}

float pixelsPerUnit(const LaunchConfig& cfg, int pw, int ph) {
    const float sx = static_cast<float>(pw) / cfg.contentWidth;
    const float sy = static_cast<float>(ph) / cfg.contentHeight;
    // Stretched content takes the denser axis, so no picture is blown up.
    return cfg.scaling == Scaling::Stretch ? std::max(sx, sy) : std::min(sx, sy);
}

namespace {
std::uint64_t seedFrom(const RuntimeOptions& o, const Clock& c) {
    return o.seed.value_or(static_cast<std::uint64_t>(c.seconds()));
}
}  // namespace

Runtime::Runtime(RuntimeOptions opt)
    : launch_(opt.launch),
      paths(opt.paths),
      clock(opt.pinnedStart, opt.virtualTime),
      random(seedFrom(opt, clock)),
      text(makeTextEngine(paths, pixelsPerUnit(launch_, launch_.pixelWidth, launch_.pixelHeight))),
      display(stage, text, launch_.contentWidth, launch_.contentHeight),
      sceneLayer(display.newGroup()),
      physics(events),
      alerts(display, stage.overlay()),
      services(opt.services ? std::move(opt.services) : std::make_unique<RecordingServices>()),
      scenes(*sceneLayer, animator, launch_.contentWidth) {
    if (launch_.fps <= 0) launch_.fps = 60;
}

Runtime::~Runtime() = default;

void Runtime::frame(double now) {
    now = std::max(now, last_);
    last_ = now;
    clock.setNow(now);
    accelerometer.step(now);
    const double before = animator.now();
    animator.step(now);
    physics.step(now - before);
    downloader.pump();
    scenes.collect();
}

void Runtime::draw(Canvas& canvas, int pw, int ph) {
    canvas.clear(Color{0, 0, 0});
    const Affine m = contentToPixels(launch_, pw, ph);
    {
        // Nothing is drawn outside the content area: the letterbox bars stay
        // black. A clip costs time in the software renderer, so it is set
        // only when there are bars.
        const Point tl = m.apply({0, 0}), br = m.apply({launch_.contentWidth, launch_.contentHeight});
        const bool bars = tl.x > 0.5f || tl.y > 0.5f || br.x < pw - 0.5f || br.y < ph - 0.5f;
        std::optional<Canvas::ClipScope> scope;
        if (bars) scope.emplace(canvas, m, Bounds{0, 0, launch_.contentWidth, launch_.contentHeight, false});
        stage.root().draw(canvas, m, 1);
    }
    stage.overlay().draw(canvas, m, 1);
    canvas.endFrame();
}

bool Runtime::saveNodePng(Canvas& canvas, Node& node, const std::filesystem::path& file) {
    const Bounds b = node.contentBounds();
    if (b.empty) return false;
    const float ppu = canvas.pixelsPerUnit();
    const int w = std::max(1, static_cast<int>(b.width() * ppu + 0.5f));
    const int h = std::max(1, static_cast<int>(b.height() * ppu + 0.5f));
    // Draw the node where it is, shifted so that its bounds start at 0,0.
    const Affine toTopmost = node.parent() ? node.parent()->worldTransform() : Affine{};
    const Affine m = Affine::scale(ppu, ppu) * Affine::translate(-b.xMin, -b.yMin) * toTopmost;
    SDL_Surface* s = canvas.renderOffscreen(w, h, [&] { node.draw(canvas, m, 1); });
    const bool ok = s && IMG_SavePNG(s, file.string().c_str()) == 0;
    if (s) SDL_FreeSurface(s);
    if (!ok) logLine("Could not save " + file.string());
    return ok;
}

void Runtime::touchAtPixel(TouchPhase phase, float px, float py, int id, int pw, int ph) {
    Affine inv;
    if (!contentToPixels(launch_, pw, ph).inverse(inv)) return;
    const Point p = inv.apply({px, py});
    stage.touch(phase, p.x, p.y, id, clock.now());
}

}  // namespace oxyra
