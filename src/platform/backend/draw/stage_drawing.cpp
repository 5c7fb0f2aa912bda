#include "platform/backend/draw/stage_drawing.hpp"

#include "platform/backend/draw/png_file.hpp"

#include <algorithm>
#include <optional>

#include "platform/core/log.hpp"
#include "platform/display/group.hpp"
#include "platform/display/image.hpp"
#include "platform/display/text.hpp"

namespace oxyra {

namespace {

/// The content area in pixels when it leaves letterbox bars, else nothing.
std::optional<Bounds> barredContent(const LaunchConfig& launch, const Affine& m, int pw, int ph) {
    const Point tl = m.apply({0, 0}), br = m.apply({launch.contentWidth, launch.contentHeight});
    const bool bars = tl.x > 0.5f || tl.y > 0.5f || br.x < pw - 0.5f || br.y < ph - 0.5f;
    if (!bars) return std::nullopt;
    return Bounds{0, 0, launch.contentWidth, launch.contentHeight, false};
}

/// The stage (then its overlay), over what the target holds.
void drawContent(Stage& stage, const LaunchConfig& launch, Canvas& canvas, int pw, int ph) {
    const Affine m = contentToPixels(launch, pw, ph);
    {
        // Nothing is drawn outside the content area: the letterbox bars stay
        // black. A clip costs time in the software renderer, so it is set
        // only when there are bars.
        std::optional<Painter::ClipScope> scope;
        if (auto content = barredContent(launch, m, pw, ph)) scope.emplace(canvas, m, *content);
        stage.root().draw(canvas, m, 1);
    }
    stage.overlay().draw(canvas, m, 1);
}

}  // namespace

void drawStage(Stage& stage, const LaunchConfig& launch, Canvas& canvas, int pw, int ph) {
    canvas.clear(Color{0, 0, 0});
    drawContent(stage, launch, canvas, pw, ph);
    canvas.endFrame();
}

const std::vector<PixelRect>& StageRedraw::draw(Stage& stage, const LaunchConfig& launch, Canvas& canvas, int pw,
                                                int ph) {
    const Affine m = contentToPixels(launch, pw, ph);
    std::optional<PixelRect> clip;
    if (auto content = barredContent(launch, m, pw, ph)) {
        Bounds px;
        px.add(m.apply({content->xMin, content->yMin}));
        px.add(m.apply({content->xMax, content->yMax}));
        clip = pixelsCovering(px);
    }
    rects_ = damage_.collect({&stage.root(), &stage.overlay()}, m, pw, ph, clip ? &*clip : nullptr);
    if (rects_.empty()) return rects_;
    if (whole_) rects_ = {PixelRect{0, 0, pw, ph}};
    for (const PixelRect& r : rects_) {
        const Painter::ClipScope area(canvas, Affine{},
                                      Bounds{static_cast<float>(r.x0), static_cast<float>(r.y0),
                                             static_cast<float>(r.x1), static_cast<float>(r.y1), false});
        canvas.clearClip(Color{0, 0, 0});
        drawContent(stage, launch, canvas, pw, ph);
    }
    // What lies outside the rectangles is still on screen: its pictures and
    // texts stay cached as if drawn again.
    for (const Node* n : damage_.drawnNodes()) {
        if (n->kind() == NodeKind::Image) {
            const auto& img = static_cast<const Image&>(*n);
            canvas.keepPicture(img.path(), img.base());
        } else if (n->kind() == NodeKind::Text) {
            canvas.keepText(static_cast<const Text&>(*n).cacheKey());
        }
    }
    canvas.endFrame();
    ++framesDrawn_;
    return rects_;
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
