/*
 * Runs a runtime without a window by counting frames: each one moves a virtual clock on by a
 * sixtieth of a second and hands the new time to the runtime. Touches, keys and motion go straight
 * into the runtime's stage, keyboard and held motion source, and what they set moving over time
 * needs later frames to play out. Pixels go through one canvas into an in-memory surface, normally
 * only when a screenshot or a dump asks for them. Text lookups and dumps walk the display tree
 * itself, so finding a text needs no drawing.
 */
#include "platform/backend/headless/headless_backend.hpp"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/backend/draw/canvas.hpp"
#include "platform/backend/draw/png_file.hpp"
#include "platform/backend/draw/stage_drawing.hpp"
#include "platform/display/image.hpp"
#include "platform/display/text.hpp"

namespace oxyra {

HeadlessBackend::HeadlessBackend(Runtime& rt) : rt_(rt) {
    auto motion = std::make_unique<HeldMotion>();
    motion_ = motion.get();
    // The accelerometer takes ownership here; motion_ stays a plain pointer into it, good only
    // while this source remains installed.
    rt_.accelerometer.setSource(std::move(motion));
    const auto& l = rt_.launch();
    // Drawn by the canvas's own rasteriser straight into this surface.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, l.pixelWidth, l.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    canvas_ = std::make_unique<Canvas>(surface_, rt_.paths, pixelsPerUnit(l, l.pixelWidth, l.pixelHeight));
    redraw_ = std::make_unique<StageRedraw>();
    // The callback captures this object and uses its canvas, so the destructor has to take it back
    // first.
    rt_.setSnapshot([this](Node& n, const std::filesystem::path& f) { return saveNodePng(*canvas_, n, f); });
}

// The order matters: the snapshot hook goes before the canvas it uses, and the canvas before the
// surface it draws into.
HeadlessBackend::~HeadlessBackend() {
    rt_.setSnapshot(nullptr);
    canvas_.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

long long HeadlessBackend::framesDrawn() const { return redraw_->framesDrawn(); }
const std::vector<PixelRect>& HeadlessBackend::lastRects() const { return redraw_->lastRects(); }

// Computed from the frame count instead of summed up, so rounding errors don't build up: after 3
// frames it is 50 ms.
double HeadlessBackend::now() const { return static_cast<double>(frames_) * 1000.0 / 60.0; }

void HeadlessBackend::frame() {
    if (settleDownloads_) {
        // A result waits in the downloader's queue until the frame's pump delivers it.
        const auto limit = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<long long>(kSettleLimitMs));
        while (rt_.downloader.running() > 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Counted before the runtime runs, so the first frame is at about 16.7 ms, not 0.
    ++frames_;
    rt_.frame(now());
    if (drawEachFrame_) drawFrame();
}

// The small subtraction keeps a product that rounding left just above a whole number from costing
// an extra frame. Zero or negative time runs no frame.
void HeadlessBackend::advance(double ms) {
    // Whole frames: 150 ms is 9 frames, 10 ms is 1.
    const long long n = static_cast<long long>(std::ceil(ms * 60.0 / 1000.0 - 1e-9));
    for (long long i = 0; i < n; ++i) frame();
}

void HeadlessBackend::touch(TouchPhase phase, float x, float y) {
    // Remembered for wheel(), which has no position of its own.
    pointer_ = {x, y};
    rt_.stage.touch(phase, x, y, 0, rt_.clock.now());
}

// No frame runs between the two touches; a caller who wants a held finger uses press(), frames,
// then release().
void HeadlessBackend::tap(float x, float y) {
    touch(TouchPhase::Began, x, y);
    touch(TouchPhase::Ended, x, y);
}

void HeadlessBackend::press(float x, float y) { touch(TouchPhase::Began, x, y); }
void HeadlessBackend::move(float x, float y) { touch(TouchPhase::Moved, x, y); }
void HeadlessBackend::release(float x, float y) { touch(TouchPhase::Ended, x, y); }

bool HeadlessBackend::wheel(float dy) {
    if (!pointer_) pointer_ = Point{rt_.width() / 2, rt_.height() / 2};
    return rt_.stage.wheel(pointer_->x, pointer_->y, dy);
}

void HeadlessBackend::drag(float x1, float y1, float x2, float y2, double ms) {
    press(x1, y1);
    // At least one frame, even for a duration of 0. With 50 ms, n is 3 and the moves land at 1/3,
    // 2/3 and the full distance.
    const long long n = std::max(1LL, static_cast<long long>(std::ceil(ms * 60.0 / 1000.0 - 1e-9)));
    for (long long i = 1; i <= n; ++i) {
        // The frame runs before its move, so the last move and the release follow with no frame
        // between them.
        frame();
        const float t = static_cast<float>(i) / static_cast<float>(n);
        move(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    release(x2, y2);
}

namespace {
// Children are visited last to first, and a group's contents before the group itself.
template <class F>
void walkFrontToBack(const Group& g, F&& f) {
    const auto& kids = g.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if ((*it)->kind() == NodeKind::Group) walkFrontToBack(static_cast<const Group&>(**it), f);
        f(*it);
    }
}
}  // namespace

std::shared_ptr<Node> HeadlessBackend::findText(const std::string& text) const {
    std::shared_ptr<Node> found;
    auto look = [&](const NodePtr& n) {
        // The walk can't be stopped early, so once something is found the remaining nodes are just
        // skipped.
        if (found || n->kind() != NodeKind::Text) return;
        if (static_cast<const Text&>(*n).text() == text && n->effectivelyVisible()) found = n;
    };
    // The overlay is searched first, so its match wins over an equal text in the root.
    walkFrontToBack(rt_.stage.overlay(), look);
    walkFrontToBack(rt_.stage.root(), look);
    return found;
}

bool HeadlessBackend::showsText(const std::string& text) const { return findText(text) != nullptr; }

// The tap is sent as a position, not to the node, so the stage decides what receives it.
void HeadlessBackend::tapNode(const Node& node) {
    const Bounds b = node.contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

bool HeadlessBackend::tapText(const std::string& text) {
    auto n = findText(text);
    if (!n) return false;
    tapNode(*n);
    return true;
}

void HeadlessBackend::tilt(float degrees) { motion_->holdTilt(degrees); }
void HeadlessBackend::gravity(float gx, float gy) { motion_->holdGravity(gx, gy); }
void HeadlessBackend::shake(float ix, float iy) { motion_->shakeOnce(ix, iy); }
void HeadlessBackend::type(const std::string& text) { rt_.keyboard.textInput(text); }

bool HeadlessBackend::key(const std::string& name) {
    // The comma drops whatever the keyboard returns: true means the name was known, not that
    // something handled the key. Names are case-sensitive.
    if (name == "Return") return rt_.keyboard.key(Key::Return), true;
    if (name == "Escape") return rt_.keyboard.key(Key::Escape), true;
    if (name == "Backspace") return rt_.keyboard.key(Key::Backspace), true;
    return false;
}

bool HeadlessBackend::pressAlert(const std::string& label) { return rt_.alerts.press(label); }

std::string HeadlessBackend::scene() const { return rt_.scenes.current(); }

void HeadlessBackend::drawFrame() {
    const auto& l = rt_.launch();
    redraw_->draw(rt_.stage, l, *canvas_, l.pixelWidth, l.pixelHeight);
}

bool HeadlessBackend::screenshot(const std::string& file) {
    if (!surface_) return false;
    // Drawn whole: the picture does not depend on the frames before it.
    redraw_->invalidate();
    drawFrame();
    return png::save(surface_, file);
}

namespace {
// Writes one line per node, parents before children, indented two spaces a level; children come in
// stored order, the reverse of the text search.
void dumpNode(const Node& n, const Canvas& canvas, int depth, std::ostringstream& out) {
    const Bounds b = n.contentBounds();
    char buf[160];
    std::snprintf(buf, sizeof buf, " [%.1f %.1f %.1f %.1f] alpha %.2f%s", b.xMin, b.yMin, b.width(),
                  b.height(), n.alpha, n.isVisible ? "" : " hidden");
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << n.describe();
    if (n.kind() == NodeKind::Image && canvas.isMissing(static_cast<const Image&>(n).path()))
        out << (static_cast<const Image&>(n).placeholder ? " (placeholder)" : " (unreadable, empty)");
    if (!n.id.empty()) out << " id=" << n.id;
    out << buf << '\n';
    if (n.kind() == NodeKind::Group)
        for (const auto& c : static_cast<const Group&>(n).children()) dumpNode(*c, canvas, depth + 1, out);
}
}  // namespace

std::string HeadlessBackend::dump() {
    redraw_->invalidate();
    drawFrame();  // resolves every picture on screen, so placeholders show
    std::ostringstream out;
    dumpNode(rt_.stage.root(), *canvas_, 0, out);
    // The overlay starts again at depth 0, as a second tree after the root, and is left out when
    // empty.
    if (rt_.stage.overlay().numChildren() > 0) dumpNode(rt_.stage.overlay(), *canvas_, 0, out);
    return out.str();
}

}  // namespace oxyra
