#include "platform/backend/draw/canvas.hpp"

#include <algorithm>
#include <cmath>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "platform/backend/draw/png_file.hpp"
#include "platform/backend/draw/raster.hpp"
#include "platform/core/log.hpp"

namespace oxyra {
namespace fs = std::filesystem;

namespace {
fs::path withSuffix(const fs::path& plain, const char* suffix) {
    fs::path p = plain;
    p.replace_filename(plain.stem().string() + suffix + plain.extension().string());
    return p;
}

// Channels are clamped before scaling, so out-of-range colours saturate instead of wrapping in the
// byte. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
SDL_Color toSdl(Color c, float alpha) {
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(alpha)};
}

/// Decoded pictures and texts are blocks of hundreds of kilobytes to
/// megabytes. glibc serves such blocks from mapped memory only until the
/// first one is freed, then raises its threshold and takes them from the heap,
/// where a freed picture in the middle stays resident: reading the course
/// kept some 10 MB more than the pictures held. A fixed threshold keeps every
/// large block mapped, so an evicted picture gives its memory back at once.
void giveLargeBlocksBack() {
#ifdef __GLIBC__
    static const bool once = mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 0;
    (void)once;
#endif
}

}  // namespace

fs::path chooseImageVariant(const fs::path& plain, float ppu,
                            const std::function<bool(const fs::path&)>& exists) {
    if (ppu >= 3.0f) {
        if (auto p = withSuffix(plain, "@4x"); exists(p)) return p;
    }
    if (ppu >= 1.5f) {
        if (auto p = withSuffix(plain, "@2x"); exists(p)) return p;
    }
    return exists(plain) ? plain : fs::path();
}

Canvas::Canvas(SDL_Renderer* renderer, const Paths& paths, float ppu)
    : renderer_(renderer), paths_(paths), ppu_(ppu) {
    giveLargeBlocksBack();
}

Canvas::Canvas(SDL_Surface* target, const Paths& paths, float ppu)
    : target_(target), paths_(paths), ppu_(ppu) {
    giveLargeBlocksBack();
}

Canvas::~Canvas() {
    for (auto& [k, e] : texts_) e.pixels.release();
}

Pixels Canvas::upload(SDL_Surface* s) {
    Pixels p;
    if (!s) return p;
    if (renderer_) {
        p.texture = SDL_CreateTextureFromSurface(renderer_, s);
        if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    } else {
        p.surface = raster::premultiplied(s);
    }
    return p;
}

void Canvas::clear(Color c) {
    const SDL_Color col = toSdl(c, 1);
    if (renderer_) {
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, 255);
        SDL_RenderClear(renderer_);
    } else if (target_) {
        SDL_FillRect(target_, nullptr, SDL_MapRGBA(target_->format, col.r, col.g, col.b, 255));
    }
}

void Canvas::clearClip(Color c) {
    const SDL_Color col = toSdl(c, 1);
    if (renderer_) {
        // SDL_RenderClear ignores the clip; a fill keeps to it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, 255);
        SDL_RenderFillRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else if (target_) {
        SDL_Rect area = clip_.value_or(SDL_Rect{0, 0, target_->w, target_->h});
        SDL_FillRect(target_, &area, SDL_MapRGBA(target_->format, col.r, col.g, col.b, 255));
    }
}

void Canvas::keepText(const std::string& key) {
    if (auto it = texts_.find(key); it != texts_.end()) it->second.lastUsed = frame_;
}

SDL_Surface* Canvas::renderOffscreen(int w, int h, const std::function<void()>& draw) {
    const auto savedClip = clip_;
    clip_.reset();
    const bool outer = !offscreen_;
    offscreen_ = true;
    SDL_Surface* out = nullptr;
    if (renderer_) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        if (t) {
            SDL_Texture* old = SDL_GetRenderTarget(renderer_);
            SDL_SetRenderTarget(renderer_, t);
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            draw();
            out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            if (out && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels,
                                            out->pitch) != 0) {
                SDL_FreeSurface(out);
                out = nullptr;
            }
            SDL_SetRenderTarget(renderer_, old);
            SDL_DestroyTexture(t);
        }
    } else {
        out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) {
            SDL_FillRect(out, nullptr, 0);
            SDL_Surface* screen = target_;
            target_ = out;
            draw();
            target_ = screen;
            raster::unpremultiply(out);
        }
    }
    clip_ = savedClip;
    applyClip();
    if (outer) forgetSnapshotPixels();
    return out;
}

void Canvas::forgetSnapshotPixels() {
    offscreen_ = false;
    for (const auto& [base, path] : snapshotPictures_) pictures_.erase(base, path);
    for (const auto& key : snapshotTexts_)
        if (auto it = texts_.find(key); it != texts_.end()) {
            it->second.pixels.release();
            texts_.erase(it);
        }
    snapshotPictures_.clear();
    snapshotTexts_.clear();
}

namespace {
// The tolerance absorbs rounding left by composed transforms: a b or c under 1e-6 moves a point
// 1000 units out by less than 0.001 pixel.
bool axisAligned(const Affine& m) { return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f; }
}  // namespace

// A null px means a plain box in colour c; otherwise c and alpha modulate the picture. With
// neither a renderer nor a target nothing is drawn.
void Canvas::quad(const Affine& m, float w, float h, const Pixels* px, Color c, float alpha) {
    const SDL_Color col = toSdl(c, alpha);
    if (renderer_)
        sdlQuad(m, w, h, px ? px->texture : nullptr, col);
    else if (target_)
        rasterQuad(m, w, h, px ? px->surface : nullptr, col);
}

void Canvas::rasterQuad(const Affine& m, float w, float h, SDL_Surface* src, SDL_Color col) {
    // SDL gives the pitch in bytes while the rasteriser steps in 32-bit pixels, hence the division
    // by 4. Without a clip the whole target is the drawing area.
    raster::Target t{static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h, target_->pitch / 4,
                     clip_.value_or(SDL_Rect{0, 0, target_->w, target_->h})};
    const raster::Modulation mod{col.r, col.g, col.b, col.a};
    if (!src) return raster::fill(t, m, w, h, mod);
    const raster::Source s{static_cast<const std::uint32_t*>(src->pixels), src->w, src->h, src->pitch / 4};
    raster::blit(t, s, m, w, h, mod);
}

void Canvas::sdlQuad(const Affine& m, float w, float h, SDL_Texture* tex, SDL_Color col) {
    if (axisAligned(m)) {
        // Unrotated boxes take SDL's blitters, much faster than triangles in
        // the software renderer; a negative scale becomes a flip.
        const Point p0 = m.apply({0, 0}), p2 = m.apply({w, h});
        // Opposite corners may arrive swapped under a negative scale, so the rectangle is rebuilt
        // from minimum and absolute size. With a = -1, an x offset of 50 and w = 10, the corners
        // lie at 50 and 40: x is 40, the width 10, and the picture is flipped horizontally.
        const SDL_FRect r{std::fmin(p0.x, p2.x), std::fmin(p0.y, p2.y), std::fabs(p2.x - p0.x),
                          std::fabs(p2.y - p0.y)};
        if (!tex) {
            SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        const int flip = (m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        SDL_RenderCopyExF(renderer_, tex, nullptr, &r, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (tex) {
        // Colour and alpha travel in the vertices here, so modulation left on the cached texture
        // by an earlier upright draw is set back to neutral.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    const Point p0 = m.apply({0, 0}), p1 = m.apply({w, 0}), p2 = m.apply({w, h}), p3 = m.apply({0, h});
    const SDL_Vertex v[4] = {{{p0.x, p0.y}, col, {0, 0}},
                             {{p1.x, p1.y}, col, {1, 0}},
                             {{p2.x, p2.y}, col, {1, 1}},
                             {{p3.x, p3.y}, col, {0, 1}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    // SDL's software renderer turns a quad that is an upright rectangle into a
    // copy with flips and a turn, and gets a mirrored quarter turn wrong (the
    // picture comes out transposed). Two separate triangles are not merged.
    const bool mirroredQuarterTurn =
        tex && m.determinant() < 0 &&
        std::fabs(m.a) + std::fabs(m.d) <= 1e-4f * (std::fabs(m.b) + std::fabs(m.c));
    if (mirroredQuarterTurn) {
        SDL_RenderGeometry(renderer_, tex, v, 4, idx, 3);
        SDL_RenderGeometry(renderer_, tex, v, 4, idx + 3, 3);
        return;
    }
    SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
}

void Canvas::fillBox(const Affine& m, float w, float h, Color c, float alpha) {
    // Plain boxes blend by the renderer's draw blend mode, whereas textures carry their own, set
    // in upload. Without this line a translucent box could overwrite what lies beneath it.
    if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    quad(m, w, h, nullptr, c, alpha);
}

const Pixels* Canvas::imagePixels(const std::string& path, BaseDir base) {
    if (const Pixels* cached = pictures_.find(base, path)) return *cached ? cached : nullptr;
    if (base == BaseDir::Resource) requested_.insert(path);
    const fs::path file = chooseImageVariant(paths_.resolve(path, base), ppu_, [](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    });
    Pixels px;
    if (file.empty()) {
        logLine("Image not found: " + path);
    } else {
        std::string why;
        SDL_Surface* s = png::load(file, why);
        if (!s) {
            logLine("Image unreadable: " + path + " (" + why + ")");
        } else if (!renderer_) {
            px.surface = raster::premultiplyInPlace(s);  // already ARGB8888: no copy
        } else {
            px = upload(s);
            SDL_FreeSurface(s);
        }
    }
    const Pixels& stored = pictures_.insert(base, path, px);
    if (offscreen_) snapshotPictures_.emplace_back(base, path);
    if (!px) missing_.insert(path);
    return px ? &stored : nullptr;
}

void Canvas::forgetTexts() {
    for (auto& [key, e] : texts_) e.pixels.release();
    texts_.clear();
    snapshotTexts_.clear();
}

void Canvas::forgetMissingImages() {
    pictures_.forgetMissing();
    missing_.clear();
}

void Canvas::placeholder(const Affine& m, float w, float h, float alpha) {
    // Magenta box with a dark cross: impossible to mistake for real art.
    fillBox(m, w, h, Color{1.0f, 0.3f, 0.8f}, 0.75f * alpha);
    // The bar is 6% of the shorter side but at least one pixel: a 100 x 100 box gets bars 6 thick
    // and about 141.4 long at 45 degrees.
    const float t = std::max(1.0f, std::min(w, h) * 0.06f);
    const float diag = std::hypot(w, h);
    const float ang = std::atan2(h, w) * 180.0f / 3.14159265f;
    for (float a : {ang, -ang}) {
        // The positive angle runs down from the top left corner, the negative one up from the
        // bottom left. The last translate shifts the bar by half its thickness so that it is
        // centred on the diagonal.
        const float startY = a > 0 ? 0 : h;
        const Affine line =
            m * Affine::translate(0, startY) * Affine::rotateDegrees(a) * Affine::translate(0, -t / 2);
        fillBox(line, diag, t, Color{0.25f, 0.0f, 0.2f}, alpha);
    }
}

bool Canvas::offTarget(const Affine& m, float w, float h) const {
    if (renderer_ || !target_) return false;  // a renderer keeps its own bounds
    Bounds box;
    // All four corners are needed because rotation can make any of them the extreme one. Merely
    // touching an edge counts as outside: on a target 640 wide, a box starting at x = 640 covers
    // no pixel.
    for (Point p : {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}}) box.add(m.apply(p));
    const SDL_Rect area = clip_.value_or(SDL_Rect{0, 0, target_->w, target_->h});
    return box.xMax <= static_cast<float>(area.x) || box.yMax <= static_cast<float>(area.y) ||
           box.xMin >= static_cast<float>(area.x + area.w) || box.yMin >= static_cast<float>(area.y + area.h);
}

void Canvas::drawImage(const Affine& m, float w, float h, const std::string& path, BaseDir base, Color tint,
                       float alpha, Unreadable unreadable) {
    // Nothing of it would show (a header still above the screen as it slides
    // in): not even decoded until it comes into view.
    if (offTarget(m, w, h)) return;
    // The lookup comes after the off-target test, so a picture skipped there is not recorded as
    // requested or missing either.
    const Pixels* px = imagePixels(path, base);
    if (!px) {
        if (unreadable == Unreadable::Placeholder) placeholder(m, w, h, alpha);
        return;
    }
    quad(m, w, h, px, tint, alpha);
}

namespace {
/// Paints the glyphs (white on transparent) in the colour, keeping their alpha.
/// The surface has 8 bits a channel: each pixel keeps its alpha bits and takes
/// the colour's, without SDL's per-pixel calls.
void colourize(SDL_Surface* s, SDL_Color c) {
    const SDL_PixelFormat* f = s->format;
    // The alpha bits are cleared so that OR-ing in the pixel's own alpha gives exactly that alpha.
    // In ARGB8888, red over 0x80FFFFFF gives 0x80FF0000.
    const Uint32 colour = SDL_MapRGBA(f, c.r, c.g, c.b, 0) & ~f->Amask;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) row[x] = colour | (row[x] & f->Amask);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}
}  // namespace

const Pixels* Canvas::textPixels(const std::string& key, const TextStyle& style, TextEngine& engine,
                                 Color c) {
    // The colour is baked into the texture: an unmodulated blit is several
    // times faster than a colour-modulated one in the software renderer.
    const SDL_Color col = toSdl(c, 1);
    auto it = texts_.find(key);
    const bool recolour =
        it != texts_.end() &&
        (it->second.colour.r != col.r || it->second.colour.g != col.g || it->second.colour.b != col.b);
    if (it == texts_.end() || recolour) {
        SurfacePtr s = engine.rasterize(style);
        if (s && s->format->BytesPerPixel == 4) colourize(s.get(), col);
        Pixels px = upload(s.get());
        if (!px) return nullptr;
        if (recolour) {
            it->second.pixels.release();
            it->second.pixels = px;
            it->second.colour = col;
        } else {
            it = texts_.emplace(key, TextEntry{px, col, frame_}).first;
            if (offscreen_) snapshotTexts_.push_back(key);
        }
    }
    it->second.lastUsed = frame_;
    return &it->second.pixels;
}

void Canvas::drawText(const Affine& m, float w, float h, const std::string& key, const TextStyle& style,
                      TextEngine& engine, Color c, float alpha) {
    if (offTarget(m, w, h)) return;  // not laid out or rasterised until it shows
    // White leaves the baked colour unchanged, while alpha is applied per draw, so a fading text
    // needs no new texture.
    if (const Pixels* px = textPixels(key, style, engine, c)) quad(m, w, h, px, Color{1, 1, 1}, alpha);
}

void Canvas::pushClip(const Affine& m, const Bounds& box) {
    // An absent clip is pushed as well, so the matching popClip can restore the unclipped state.
    clipStack_.push_back(clip_);
    Bounds px;
    for (Point p : {Point{box.xMin, box.yMin}, Point{box.xMax, box.yMin}, Point{box.xMin, box.yMax},
                    Point{box.xMax, box.yMax}})
        px.add(m.apply(p));
    // Edges round outwards to keep partly covered pixels: 10.2 to 20.1 becomes x = 10 with width
    // 11. A rotated box clips to the upright rectangle around it.
    SDL_Rect r{static_cast<int>(std::floor(px.xMin)), static_cast<int>(std::floor(px.yMin)), 0, 0};
    r.w = static_cast<int>(std::ceil(px.xMax)) - r.x;
    r.h = static_cast<int>(std::ceil(px.yMax)) - r.y;
    if (clip_) {
        SDL_Rect both;
        // Intersecting means a nested clip cannot widen its parent. Clips with nothing in common
        // leave a rectangle of zero size, not an absent clip, which would mean unclipped drawing.
        if (!SDL_IntersectRect(&r, &*clip_, &both)) both = {r.x, r.y, 0, 0};
        r = both;
    }
    clip_ = r;
    applyClip();
}

void Canvas::popClip() {
    if (clipStack_.empty()) return;
    clip_ = clipStack_.back();
    clipStack_.pop_back();
    applyClip();
}

void Canvas::applyClip() {
    // The rasteriser reads clip_ at each quad; the renderer keeps its own.
    if (renderer_) SDL_RenderSetClipRect(renderer_, clip_ ? &*clip_ : nullptr);
}

void Canvas::endFrame() {
    pictures_.endFrame();
    ++frame_;
    if (frame_ % 120 != 0) return;
    // A text not drawn for two seconds is probably gone; its texture goes too.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            it->second.pixels.release();
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace oxyra
