#pragma once
// The headless backend: a runtime on virtual time without a window, drawn by
// the canvas's own rasteriser into memory. Input comes from the caller (tests,
// scripts) in content units; the accelerometer reads held values.
//
// Downloads run on real time, beside the virtual clock. So that a run is the
// same every time, each frame first waits until every download in flight has
// its result (up to kSettleLimitMs of real time): a download then ends in
// the frame after the one that started it. Tests of what happens while
// downloads are still running turn this off (settleDownloads(false)).
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "platform/display/damage.hpp"
#include "platform/runtime/runtime.hpp"

struct SDL_Surface;

namespace oxyra {

class Canvas;
class StageRedraw;

class HeadlessBackend {
public:
    explicit HeadlessBackend(Runtime& rt);
    ~HeadlessBackend();
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    /// Advances the virtual clock by whole frames covering `ms`.
    void advance(double ms);
    void frame();
    /// Whether each frame first waits for the downloads in flight (default on).
    void settleDownloads(bool on) { settleDownloads_ = on; }
    /// Whether every frame is also drawn, as a window draws it (default off:
    /// only screenshots and dumps draw). Memory measurements turn it on.
    void drawEachFrame(bool on) { drawEachFrame_ = on; }
    static constexpr double kSettleLimitMs = 60000;
    [[nodiscard]] double now() const;

    // Touch, in content units; finger 0.
    void tap(float x, float y);
    /// Taps the centre of the topmost visible text showing exactly `text`.
    bool tapText(const std::string& text);
    /// Taps the centre of a node's bounds.
    void tapNode(const Node& node);
    void press(float x, float y);
    void move(float x, float y);
    void release(float x, float y);
    void drag(float x1, float y1, float x2, float y2, double ms);
    /// A turn of the mouse wheel, `dy` content units (positive: down), at the
    /// pointer: where the last touch was, as a mouse stays where it clicked
    /// (the middle of the screen before any). True when something took it.
    bool wheel(float dy);

    // Motion and keys.
    void tilt(float degrees);
    void gravity(float gx, float gy);
    void shake(float ix, float iy);
    void type(const std::string& text);
    bool key(const std::string& name);
    bool pressAlert(const std::string& label);

    // What a user could observe.
    bool screenshot(const std::string& file);
    [[nodiscard]] bool showsText(const std::string& text) const;
    [[nodiscard]] std::shared_ptr<Node> findText(const std::string& text) const;
    [[nodiscard]] std::string scene() const;
    /// The display tree: kind, text or picture path, bounds, alpha, visibility.
    std::string dump();

    Runtime& rt() { return rt_; }
    Canvas& canvas() { return *canvas_; }
    /// Frames drawn, in part or whole (a frame that changed nothing is not drawn).
    [[nodiscard]] long long framesDrawn() const;
    /// The rectangles the last drawn frame drew.
    [[nodiscard]] const std::vector<PixelRect>& lastRects() const;
    HeldMotion& motion() { return *motion_; }

private:
    void drawFrame();
    void touch(TouchPhase phase, float x, float y);
    Runtime& rt_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<StageRedraw> redraw_;  // the surface keeps its pixels: each frame draws what changed
    HeldMotion* motion_ = nullptr;
    std::optional<Point> pointer_;
    long long frames_ = 0;
    bool settleDownloads_ = true;
    bool drawEachFrame_ = false;
};

}  // namespace oxyra
