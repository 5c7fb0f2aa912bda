// One frame of a 300-node stage (pictures, texts and rectangles in nested,
// rotated groups) at 640 x 1136 drawn in software: by the canvas's own
// rasteriser (what the headless mode uses), by the canvas through SDL's
// software renderer, and as the same draws issued straight to SDL.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/backend/draw/canvas.hpp"
#include "platform/backend/draw/stage_drawing.hpp"
#include "platform/display/rect.hpp"
#include "platform/display/text.hpp"
#include "platform/runtime/runtime.hpp"

namespace oxyra {
namespace {

constexpr int kPixelW = 640, kPixelH = 1136;

struct Fixture {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "oxyra-bench";
    std::unique_ptr<Runtime> rt;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Canvas> canvas;  // through SDL's software renderer
    SDL_Surface* rasterSurface = nullptr;
    std::unique_ptr<Canvas> raster;  // the built-in rasteriser
    bool rotated;

    explicit Fixture(bool turned) : rotated(turned) {
        std::filesystem::create_directories(dir / "images");
        // A picture with some alpha, saved as real PNGs: the plain file and the
        // "@2x" file at exactly the pixels it is drawn at (24 units at 2 pixels
        // a unit), as the art build makes them.
        for (auto [name, px] : {std::pair{"images/pic.png", 24}, std::pair{"images/pic@2x.png", 48}}) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px, px, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 116, 192, 200));
            IMG_SavePNG(s, (dir / name).c_str());
            SDL_FreeSurface(s);
        }
        RuntimeOptions o;
        o.launch = LaunchConfig{"bench", kPixelW, kPixelH, 320, 568, Scaling::Letterbox, 60};
        o.paths = Paths{dir, dir / "docs", dir / "tmp"};
        o.virtualTime = true;
        rt = std::make_unique<Runtime>(std::move(o));
        surface = SDL_CreateRGBSurfaceWithFormat(0, kPixelW, kPixelH, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        canvas = std::make_unique<Canvas>(renderer, rt->paths, 2.0f);
        rasterSurface = SDL_CreateRGBSurfaceWithFormat(0, kPixelW, kPixelH, 32, SDL_PIXELFORMAT_ARGB8888);
        raster = std::make_unique<Canvas>(rasterSurface, rt->paths, 2.0f);
        build();
    }
    ~Fixture() {
        rt.reset();
        canvas.reset();
        raster.reset();
        SDL_FreeSurface(rasterSurface);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    /// 10 groups, each rotated, each with a sub-group, 30 leaves per group:
    /// 10 images, 10 texts and 10 rectangles (300 leaves in all).
    void build() {
        Display& d = rt->display;
        for (int g = 0; g < 10; ++g) {
            auto outer = d.newGroup();
            outer->x = 30.0f + 26 * g, outer->y = 50.0f + 50 * g;
            outer->rotation = rotated ? 7.0f * g : 0;
            auto inner = d.newGroup(outer.get());
            inner->rotation = rotated ? -3 : 0;
            inner->setScale(0.9f);
            for (int i = 0; i < 10; ++i) {
                auto img = d.newImage(inner.get(), "images/pic.png", 24, 24);
                img->x = 8.0f * i, img->rotation = rotated ? 11.0f * i : 0, img->alpha = 0.9f;
                auto t = d.newText(inner.get(),
                                   {"Label " + std::to_string(i), FontRole::Body, 12, 0, TextAlign::Left},
                                   Color{0.2f, 0.2f, 0.2f});
                t->x = 8.0f * i, t->y = 20;
                auto r = d.newRect(outer.get(), 9.0f * i, 30, 14, 6, Color{0.9f, 0.1f, 0.1f});
                r->rotation = rotated ? 5.0f * i : 0;
            }
        }
    }
};

/// range(0): 1 = every group and most leaves rotated; 0 = nothing rotated.
Fixture& fixture(const benchmark::State& state) {
    static Fixture rotated(true), straight(false);
    return state.range(0) ? rotated : straight;
}

void stageFrame(benchmark::State& state, Canvas& canvas) {
    Fixture& f = fixture(state);
    drawStage(f.rt->stage, f.rt->launch(), canvas, kPixelW, kPixelH);  // uploads textures once
    double now = 0;
    for (auto _ : state) {
        now += 1000.0 / 60;
        f.rt->frame(now);
        drawStage(f.rt->stage, f.rt->launch(), canvas, kPixelW, kPixelH);
    }
}

void BM_StageFrame(benchmark::State& state) { stageFrame(state, *fixture(state).raster); }
BENCHMARK(BM_StageFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_StageFrameThroughSdl(benchmark::State& state) { stageFrame(state, *fixture(state).canvas); }
BENCHMARK(BM_StageFrameThroughSdl)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// The same quads, with the same textures, issued straight to SDL: the
/// transforms are worked out once, before timing starts.
class DirectDraws {
public:
    explicit DirectDraws(Fixture& f) : f_(f) {
        drawStage(f.rt->stage, f.rt->launch(), *f.canvas, kPixelW, kPixelH);
        pic_ = IMG_LoadTexture(f.renderer, (f.dir / "images/pic@2x.png").c_str());
        SDL_SetTextureBlendMode(pic_, SDL_BLENDMODE_BLEND);
        // One text texture per label, as the stage uses.
        for (int i = 0; i < 10; ++i) {
            SurfacePtr s =
                f.rt->text->rasterize({"Label " + std::to_string(i), FontRole::Body, 12, 0, TextAlign::Left});
            texts_.push_back(SDL_CreateTextureFromSurface(f.renderer, s.get()));
        }
        walk(f.rt->stage.root(), contentToPixels(f.rt->launch(), kPixelW, kPixelH));
    }
    ~DirectDraws() {
        for (auto* t : texts_) SDL_DestroyTexture(t);
        SDL_DestroyTexture(pic_);
    }
    DirectDraws(const DirectDraws&) = delete;
    DirectDraws& operator=(const DirectDraws&) = delete;

    void draw() {
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawColor(f_.renderer, 0, 0, 0, 255);
        SDL_RenderClear(f_.renderer);
        for (const Quad& q : quads_) {
            if (!q.straight) {
                if (q.tex) SDL_SetTextureColorMod(q.tex, 255, 255, 255), SDL_SetTextureAlphaMod(q.tex, 255);
                SDL_RenderGeometry(f_.renderer, q.tex, q.v, 4, idx, 6);
            } else if (q.tex) {
                SDL_SetTextureColorMod(q.tex, q.color.r, q.color.g, q.color.b);
                SDL_SetTextureAlphaMod(q.tex, q.color.a);
                SDL_RenderCopyF(f_.renderer, q.tex, nullptr, &q.rect);
            } else {
                SDL_SetRenderDrawColor(f_.renderer, q.color.r, q.color.g, q.color.b, q.color.a);
                SDL_RenderFillRectF(f_.renderer, &q.rect);
            }
        }
        SDL_RenderFlush(f_.renderer);
    }
    [[nodiscard]] std::size_t quads() const { return quads_.size(); }

private:
    struct Quad {
        SDL_Vertex v[4];
        SDL_Texture* tex;
        bool straight;  // unrotated: a blit, as the canvas does
        SDL_FRect rect;
        SDL_Color color;
    };
    void walk(const Group& g, const Affine& parent) {
        const Affine m = parent * g.localTransform();
        for (const auto& c : g.children()) {
            if (c->kind() == NodeKind::Group) {
                walk(static_cast<const Group&>(*c), m);
                continue;
            }
            const Affine q = m * c->localTransform() * c->boxTransform();
            const float w = c->width(), h = c->height();
            Quad quad{};
            const Point p[4] = {q.apply({0, 0}), q.apply({w, 0}), q.apply({w, h}), q.apply({0, h})};
            const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // The node's own colour and opacity, as the canvas would give them.
            Color col = c->tint;
            if (c->kind() == NodeKind::Rect) col = static_cast<const Rect&>(*c).fill;
            if (c->kind() == NodeKind::Text) col = Color{1, 1, 1};  // the colour is in the texture
            auto byte = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
            quad.color = {byte(col.r), byte(col.g), byte(col.b), byte(c->alpha)};
            for (int k = 0; k < 4; ++k) quad.v[k] = {{p[k].x, p[k].y}, quad.color, uv[k]};
            quad.tex = c->kind() == NodeKind::Image  ? pic_
                       : c->kind() == NodeKind::Text ? texts_[quads_.size() % 10]
                                                     : nullptr;
            quad.straight = std::fabs(q.b) < 1e-6f && std::fabs(q.c) < 1e-6f;
            quad.rect = {std::fmin(p[0].x, p[2].x), std::fmin(p[0].y, p[2].y), std::fabs(p[2].x - p[0].x),
                         std::fabs(p[2].y - p[0].y)};
            quads_.push_back(quad);
        }
    }
    Fixture& f_;
    SDL_Texture* pic_ = nullptr;
    std::vector<SDL_Texture*> texts_;
    std::vector<Quad> quads_;
};

void BM_DirectSdlDraws(benchmark::State& state) {
    DirectDraws direct(fixture(state));
    for (auto _ : state) direct.draw();
    state.counters["quads"] = static_cast<double>(direct.quads());
}
BENCHMARK(BM_DirectSdlDraws)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// A canvas frame and the direct draws in turn, each timed, so that the
/// ratio holds even when the machine's speed drifts (other work, turbo):
/// "ratio" is the median of the pairs' ratios, canvas over direct.
void pairedRatio(benchmark::State& state, Canvas& canvas) {
    Fixture& f = fixture(state);
    DirectDraws direct(f);
    drawStage(f.rt->stage, f.rt->launch(), canvas, kPixelW, kPixelH);
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    double canvasUs = 0, directUs = 0, now = 0;
    for (auto _ : state) {
        now += 1000.0 / 60;
        const auto t0 = Clock::now();
        f.rt->frame(now);
        drawStage(f.rt->stage, f.rt->launch(), canvas, kPixelW, kPixelH);
        const auto t1 = Clock::now();
        direct.draw();
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double, std::micro>(t1 - t0).count();
        const double b = std::chrono::duration<double, std::micro>(t2 - t1).count();
        canvasUs += a, directUs += b;
        ratios.push_back(a / b);
    }
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    const double n = static_cast<double>(ratios.size());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["canvas_us"] = canvasUs / n;
    state.counters["direct_us"] = directUs / n;
}

void BM_StageFrameVsDirect(benchmark::State& state) { pairedRatio(state, *fixture(state).raster); }
BENCHMARK(BM_StageFrameVsDirect)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_StageFrameThroughSdlVsDirect(benchmark::State& state) { pairedRatio(state, *fixture(state).canvas); }
BENCHMARK(BM_StageFrameThroughSdlVsDirect)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
}  // namespace oxyra
