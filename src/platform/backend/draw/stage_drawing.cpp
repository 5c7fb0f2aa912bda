#include "platform/backend/draw/stage_drawing.hpp"

#include "platform/backend/draw/png_file.hpp"

#include <algorithm>
#include <optional>

#include "platform/core/log.hpp"
#include "platform/display/group.hpp"

namespace oxyra {

void drawStage(Stage& stage, const LaunchConfig& launch, Canvas& canvas, int pw, int ph) {
    canvas.clear(Color{0, 0, 0});
    const Affine m = contentToPixels(launch, pw, ph);
    {
        // Nothing is drawn outside the content area: the letterbox bars stay
        // black. A clip costs time in the software renderer, so it is set
        // only when there are bars.
        const Point tl = m.apply({0, 0}), br = m.apply({launch.contentWidth, launch.contentHeight});
        const bool bars = tl.x > 0.5f || tl.y > 0.5f || br.x < pw - 0.5f || br.y < ph - 0.5f;
        std::optional<Painter::ClipScope> scope;
        if (bars) scope.emplace(canvas, m, Bounds{0, 0, launch.contentWidth, launch.contentHeight, false});
        stage.root().draw(canvas, m, 1);
    }
    stage.overlay().draw(canvas, m, 1);
    canvas.endFrame();
}

bool saveNodePng(Canvas& canvas, Node& node, const std::filesystem::path& file) {
    const Bounds b = node.contentBounds();
    if (b.empty) return false;
    const float ppu = canvas.pixelsPerUnit();
    const int w = std::max(1, static_cast<int>(b.width() * ppu + 0.5f));
    const int h = std::max(1, static_cast<int>(b.height() * ppu + 0.5f));
    // Draw the node where it is, shifted so that its bounds start at 0,0.
    const Affine toTopmost = node.parent() ? node.parent()->worldTransform() : Affine{};
    const Affine m = Affine::scale(ppu, ppu) * Affine::translate(-b.xMin, -b.yMin) * toTopmost;
    SDL_Surface* s = canvas.renderOffscreen(w, h, [&] { node.draw(canvas, m, 1); });
    const bool ok = s && png::save(s, file);
    if (s) SDL_FreeSurface(s);
    if (!ok) logLine("Could not save " + file.string());
    return ok;
}

}  // namespace oxyra
