#pragma once
// Helpers for the platform tests: a scratch folder, a text engine without
// fonts, a software-rendered canvas whose pixels can be read back, PNG files
// of known colours, and a small "world" of stage, animator and display that
// widget tests drive with touches on the virtual clock.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/backend/draw/canvas.hpp"
#include "platform/core/log.hpp"
#include "platform/display/display.hpp"
#include "platform/display/stage.hpp"
#include "platform/input/keyboard.hpp"
#include "platform/services.hpp"
#include "platform/system/paths.hpp"
#include "platform/widgets/widgets.hpp"
#include "support/temp_dir.hpp"

namespace oxyra::ptest {

using ScratchDir = testing::TempDir;

/// A runtime on virtual time whose every folder is the scratch folder.
inline ServicesOptions headlessOptions(const ScratchDir& dir) {
    ServicesOptions o;
    o.paths.resources = o.paths.documents = o.paths.temporary = dir.path();
    o.virtualTime = true;
    return o;
}

/// Collects the platform's log lines while alive.
class LogCapture {
public:
    LogCapture() {
        setLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { setLogSink(nullptr); }
    [[nodiscard]] bool contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

/// Measures a text as half the font size per byte by 1.2 font sizes per
/// line, and rasterises it as a white box of that size: enough for layout and
/// hit testing without any font on the machine.
class BoxTextEngine : public TextEngine {
public:
    explicit BoxTextEngine(float ppu = 1) : ppu_(ppu) {}
    TextMetrics measure(const TextStyle& s) override {
        if (s.text.empty()) return {0, 0, 0};
        const float natural = static_cast<float>(s.text.size()) * s.size * 0.5f;
        return {s.width > 0 ? s.width : natural, s.size * 1.2f, 1};
    }
    SurfacePtr rasterize(const TextStyle& s) override {
        const TextMetrics m = measure(s);
        const int w = std::max(1, static_cast<int>(m.width * ppu_)),
                  h = std::max(1, static_cast<int>(m.height * ppu_));
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surf, nullptr, SDL_MapRGBA(surf->format, 255, 255, 255, 255));
        return SurfacePtr(surf);
    }
    [[nodiscard]] float pixelsPerUnit() const override { return ppu_; }

private:
    float ppu_;
};

struct Rgba {
    Uint8 r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgba& c) {
    return o << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
/// Each channel within `tol` of the other.
inline bool near(Rgba a, Rgba b, int tol = 8) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}
inline const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

inline Rgba pixelOf(const SDL_Surface* s, int x, int y) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_RGBA32, 0);
    const Uint8* p = static_cast<const Uint8*>(conv->pixels) + y * conv->pitch + x * 4;
    Rgba c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(conv);
    return c;
}

/// Writes a PNG of w x h pixels, each column coloured by `colourAt(x, y)`.
template <class F>
inline void writePng(const std::filesystem::path& file, int w, int h, F colourAt) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = colourAt(x, y);
            Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}
inline void writeSolidPng(const std::filesystem::path& file, int w, int h, Rgba c) {
    writePng(file, w, h, [c](int, int) { return c; });
}

/// How a canvas draws: through SDL's software renderer (what the window's
/// renderer path does), or with the canvas's own rasteriser (headless).
enum class Drawing { SdlRenderer, Raster };
inline std::string drawingName(const ::testing::TestParamInfo<Drawing>& i) {
    return i.param == Drawing::Raster ? "Raster" : "SdlRenderer";
}

/// A canvas drawing into a surface that the test reads back.
class SoftCanvas {
public:
    SoftCanvas(int w, int h, const Paths& paths, float ppu, Drawing how = Drawing::SdlRenderer)
        : w_(w), h_(h) {
        SDL_Init(0);
        if (how == Drawing::Raster) {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            canvas_ = std::make_unique<Canvas>(surface_, paths, ppu);
        } else {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            renderer_ = SDL_CreateSoftwareRenderer(surface_);
            canvas_ = std::make_unique<Canvas>(renderer_, paths, ppu);
        }
        clear(kBlack);
    }
    ~SoftCanvas() {
        canvas_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SoftCanvas(const SoftCanvas&) = delete;
    SoftCanvas& operator=(const SoftCanvas&) = delete;

    Canvas& canvas() { return *canvas_; }
    SDL_Renderer* renderer() { return renderer_; }
    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }

    void clear(Rgba c) {
        if (renderer_) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderClear(renderer_);
        } else {
            SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, c.r, c.g, c.b, c.a));
        }
    }
    /// Draws a node with its parents' transforms, content units = pixels * ppu.
    void draw(Node& n, float scale = 1) {
        const Affine parent = n.parent() ? n.parent()->worldTransform() : Affine{};
        n.draw(*canvas_, Affine::scale(scale, scale) * parent, 1);
    }
    /// The pixel as drawn so far (flushes the renderer's queue).
    Rgba at(int x, int y) {
        if (renderer_) SDL_RenderFlush(renderer_);
        const Uint32 px = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                           y * surface_->pitch + x * 4);
        Rgba c;
        SDL_GetRGBA(px, surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    /// Counts pixels near `c` in the box [x0,x1) x [y0,y1).
    int count(Rgba c, int x0, int y0, int x1, int y1, int tol = 8) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) n += near(at(x, y), c, tol) ? 1 : 0;
        return n;
    }
    int countAll(Rgba c, int tol = 8) { return count(c, 0, 0, w_, h_, tol); }

private:
    int w_, h_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
};

/// Stage, animator, keyboard and display, driven by touches on a virtual
/// clock in whole frames of 1/60 s. Content 320 x 480.
class TouchWorld {
public:
    TouchWorld() : display(stage, std::make_shared<BoxTextEngine>(), 320, 480) {}

    /// Advances the clock by `ms` in frames (the last one may be shorter).
    void advance(double ms) {
        const double end = now + ms;
        while (now < end - 1e-9) {
            now = std::min(end, now + 1000.0 / 60.0);
            animator.step(now);
        }
    }
    void began(float x, float y, int id = 0) { stage.touch(TouchPhase::Began, x, y, id, now); }
    void moved(float x, float y, int id = 0) { stage.touch(TouchPhase::Moved, x, y, id, now); }
    void ended(float x, float y, int id = 0) { stage.touch(TouchPhase::Ended, x, y, id, now); }
    /// Press and release at one place, `holdMs` apart.
    void tap(float x, float y, double holdMs = 50) {
        began(x, y);
        advance(holdMs);
        ended(x, y);
    }
    /// A drag from one point to another in `frames` moves, one per frame.
    void drag(float x0, float y0, float x1, float y1, int frames, bool release = true) {
        began(x0, y0);
        for (int i = 1; i <= frames; ++i) {
            advance(1000.0 / 60.0);
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            moved(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        }
        if (release) ended(x1, y1);
    }

    double now = 0;
    Stage stage;
    Animator animator;
    Keyboard keyboard;
    Display display;
    Widgets widgets{display, animator, keyboard};
};

/// Centre of a node's bounds on stage.
inline Point centreOf(const Node& n) {
    const Bounds b = n.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

/// The first Text node under `g` (depth first) showing exactly `text`.
inline const Node* findText(const Group& g, const std::string& text) {
    for (const auto& c : g.children()) {
        if (c->kind() == NodeKind::Text && c->describe() == "text \"" + text + "\"") return c.get();
        if (c->kind() == NodeKind::Group)
            if (const Node* f = findText(static_cast<const Group&>(*c), text)) return f;
    }
    return nullptr;
}

}  // namespace oxyra::ptest
