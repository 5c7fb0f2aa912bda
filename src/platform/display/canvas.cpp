/*
 * Draws boxes, pictures and text through an SDL renderer, each as a w by h rectangle placed by an
 * affine transform. Pictures and texts first become textures, kept in two maps, and quad() turns
 * the rectangle into an SDL blit or two triangles. endFrame() counts the frames by which unused
 * texts age, so it belongs after each frame; pictures do not age. ClipScope objects narrow the
 * clip while they live and must end in the reverse order of their making.
 */
#include "platform/display/canvas.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"

namespace oxyra {
namespace fs = std::filesystem;

namespace {
fs::path withSuffix(const fs::path& plain, const char* suffix) {
    fs::path p = plain;
    p.replace_filename(plain.stem().string() + suffix + plain.extension().string());
    return p;
}

SDL_Color toSdl(Color c, float alpha) {
    // Adding 0.5 before the cut rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(alpha)};
}

}  // namespace

std::string textCacheKey(const TextStyle& s) {
    std::string k = s.font;
    k += '\x1f';
    // The separators keep the digits of size and width from running together. The colour is not
    // part of this key; textTexture() appends it.
    k += std::to_string(s.size) + '\x1f' + std::to_string(s.width) + '\x1f';
    k += std::to_string(static_cast<int>(s.align)) + '\x1f';
    k += s.text;
    return k;
}

// Falls back step by step: ppu 3 tries @4x, @2x and the plain name, ppu 2 tries @2x and plain, ppu
// 1 plain alone. An empty path means that none exists.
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
    : renderer_(renderer), paths_(paths), ppu_(ppu) {}

Canvas::~Canvas() {
    // The renderer must still exist here, since destroying it frees its textures too. A picture
    // that failed to load is a null entry.
    for (auto& [k, t] : images_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
}

namespace {
bool axisAligned(const Affine& m) { return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f; }
}  // namespace

void Canvas::quad(const Affine& m, float w, float h, SDL_Texture* tex, Color c, float alpha) {
    const SDL_Color col = toSdl(c, alpha);
    if (axisAligned(m)) {
        // Unrotated boxes take SDL's blitters, much faster than triangles in
        // the software renderer; a negative scale becomes a flip.
        const Point p0 = m.apply({0, 0}), p2 = m.apply({w, h});
        // Two opposite corners are enough, in either order: with a = -2, w = 10 and tx = 100 they
        // lie at x = 100 and 80, so the box starts at 80 and is 20 wide.
        const SDL_FRect r{std::fmin(p0.x, p2.x), std::fmin(p0.y, p2.y), std::fabs(p2.x - p0.x),
                          std::fabs(p2.y - p0.y)};
        if (!tex) {
            SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        // A half turn comes this way as well: a and d are both negative, and the two flips
        // together give the turn.
        const int flip = (m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        SDL_RenderCopyExF(renderer_, tex, nullptr, &r, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (tex) {
        // The vertices carry the colour on this path, so modulation left in the texture by an
        // earlier blit is set back to neutral.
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
    // A negative determinant means mirrored, and a and d vanish beside b and c at a quarter turn:
    // a = d = 0 with b = c = 1 has determinant -1 and passes.
    if (mirroredQuarterTurn) {
        SDL_RenderGeometry(renderer_, tex, v, 4, idx, 3);
        SDL_RenderGeometry(renderer_, tex, v, 4, idx + 3, 3);
        return;
    }
    SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
}

void Canvas::fillBox(const Affine& m, float w, float h, Color c, float alpha) {
    // Both untextured paths of quad() use the renderer's blend mode; without blending, alpha would
    // not let the background through.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    quad(m, w, h, nullptr, c, alpha);
}

SDL_Texture* Canvas::imageTexture(const std::string& path, BaseDir base) {
    // The base is part of the key because the same relative path may name different files in
    // different folders.
    const std::string key = std::to_string(static_cast<int>(base)) + ':' + path;
    if (auto it = images_.find(key); it != images_.end()) return it->second;
    if (base == BaseDir::Resource) requested_.insert(path);
    const fs::path file = chooseImageVariant(paths_.resolve(path, base), ppu_, [](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    });
    SDL_Texture* tex = nullptr;
    if (file.empty()) {
        logLine("Image not found: " + path);
    } else {
        SDL_Surface* s = IMG_Load(file.string().c_str());
        if (!s) {
            logLine("Image unreadable: " + path + " (" + IMG_GetError() + ")");
        } else {
            tex = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
            if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        }
    }
    // A null is stored too, so the next draw finds it in the map and neither searches the disk nor
    // logs again.
    images_[key] = tex;
    if (!tex) missing_.insert(path);
    return tex;
}

void Canvas::placeholder(const Affine& m, float w, float h, float alpha) {
    // Magenta box with a dark cross: impossible to mistake for real art.
    fillBox(m, w, h, Color{1.0f, 0.3f, 0.8f}, 0.75f * alpha);
    const float t = std::max(1.0f, std::min(w, h) * 0.06f);
    const float diag = std::hypot(w, h);
    const float ang = std::atan2(h, w) * 180.0f / 3.14159265f;
    for (float a : {ang, -ang}) {
        const float startY = a > 0 ? 0 : h;
        // The rightmost step applies first: centre the bar on its axis, turn it, then move it to
        // the corner. For 100 by 50 the bar is about 111.8 long and turned 26.6 degrees, down from
        // the top left, then up from the bottom left.
        const Affine line =
            m * Affine::translate(0, startY) * Affine::rotateDegrees(a) * Affine::translate(0, -t / 2);
        fillBox(line, diag, t, Color{0.25f, 0.0f, 0.2f}, alpha);
    }
}

void Canvas::drawImage(const Affine& m, float w, float h, const std::string& path, BaseDir base, Color tint,
                       float alpha) {
    SDL_Texture* tex = imageTexture(path, base);
    if (!tex) return placeholder(m, w, h, alpha);
    quad(m, w, h, tex, tint, alpha);
}

namespace {
/// Paints the glyphs (white on transparent) in the colour, keeping their alpha.
void colourize(SDL_Surface* s, SDL_Color c) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are found by pitch, which may exceed the width in bytes. Reading pixels as Uint32
        // needs four bytes a pixel, which textTexture() checks before calling.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, a);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}
}  // namespace

SDL_Texture* Canvas::textTexture(const std::string& key, const TextStyle& style, TextEngine& engine, Color c) {
    // The colour is baked into the texture: an unmodulated blit is several
    // times faster than a colour-modulated one in the software renderer.
    const SDL_Color col = toSdl(c, 1);
    // Three raw colour bytes complete the key, so each colour of a text has its own texture. Alpha
    // is left out and applied when drawing, so a fading text keeps one texture.
    std::string full = key;
    full += '\x1f';
    full.append({static_cast<char>(col.r), static_cast<char>(col.g), static_cast<char>(col.b)});
    auto it = texts_.find(full);
    if (it == texts_.end()) {
        SurfacePtr s = engine.rasterize(style);
        if (s && s->format->BytesPerPixel == 4) colourize(s.get(), col);
        SDL_Texture* tex = s ? SDL_CreateTextureFromSurface(renderer_, s.get()) : nullptr;
        // Failures are not cached: drawText() draws nothing and the next draw tries again.
        if (!tex) return nullptr;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        it = texts_.emplace(std::move(full), TextEntry{tex, frame_}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

void Canvas::drawText(const Affine& m, float w, float h, const std::string& key, const TextStyle& style,
                      TextEngine& engine, Color c, float alpha) {
    // White leaves the baked-in colour as it is; only alpha varies.
    if (SDL_Texture* tex = textTexture(key, style, engine, c)) quad(m, w, h, tex, Color{1, 1, 1}, alpha);
}

Canvas::ClipScope::ClipScope(Canvas& c, const Affine& m, const Bounds& box)
    : c_(c), hadClip_(c.clip_.has_value()) {
    if (hadClip_) old_ = *c.clip_;
    Bounds px;
    // All four corners are needed because a turned box can have its extremes at any of them. The
    // clip is then the upright box around it, larger than the turned one.
    for (Point p : {Point{box.xMin, box.yMin}, Point{box.xMax, box.yMin}, Point{box.xMin, box.yMax},
                    Point{box.xMax, box.yMax}})
        px.add(m.apply(p));
    // Rounded outwards so that partly covered pixels stay visible: 10.2 to 20.1 gives x = 10 and
    // width 21 - 10 = 11.
    SDL_Rect r{static_cast<int>(std::floor(px.xMin)), static_cast<int>(std::floor(px.yMin)), 0, 0};
    r.w = static_cast<int>(std::ceil(px.xMax)) - r.x;
    r.h = static_cast<int>(std::ceil(px.yMax)) - r.y;
    if (hadClip_) {
        SDL_Rect both;
        // Without overlap the clip becomes a rectangle of no size, not the unclipped inner box.
        if (!SDL_IntersectRect(&r, &old_, &both)) both = {r.x, r.y, 0, 0};
        r = both;
    }
    c.clip_ = r;
    SDL_RenderSetClipRect(c.renderer_, &r);
}

Canvas::ClipScope::~ClipScope() {
    if (hadClip_) {
        c_.clip_ = old_;
        SDL_RenderSetClipRect(c_.renderer_, &old_);
    } else {
        c_.clip_.reset();
        SDL_RenderSetClipRect(c_.renderer_, nullptr);
    }
}

void Canvas::endFrame() {
    ++frame_;
    // The sweep runs on every 120th frame, and a text's age must exceed 120: one last drawn in
    // frame 5 has age 115 at frame 120 and goes at 240.
    if (frame_ % 120 != 0) return;
    // A text not drawn for two seconds is probably gone; its texture goes too.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            SDL_DestroyTexture(it->second.texture);
            // erase() gives the next entry, so the iterator advances by itself only when nothing
            // was removed.
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace oxyra
