#include "platform/text/text_renderer.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define OXYRA_TEXT_MMAP 1
#endif

#include "platform/text/line_breaker.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

// SDL_ttf leaves HarfBuzz's script unset, and then DejaVu Sans is neither
// kerned nor ligated: its GPOS/GSUB features sit under the "latn" script
// ("AVATAR" at 32 px: 282 px unset, 265 px with "Latn"). Noto Sans CJK shapes
// the same with "Hani", "Hira", "Kana", "Latn" or nothing (kana, Han and Latin
// alike), so CJK faces keep SDL_ttf's default; the JP/SC glyph forms come from
// the face index.
void setScript(TTF_Font* font, Script s) {
    if (s == Script::Latin) TTF_SetFontScriptName(font, "Latn");
}

// Alpha-"over" of a white glyph line onto the white, transparent box.
void compositeLine(SDL_Surface* dst, SDL_Surface* src, int x0, int y0) {
    if (src->format->BytesPerPixel != 4) {  // not what TTF_RenderUTF8_Blended makes; let SDL convert
        SDL_Rect at{x0, y0, src->w, src->h};
        SDL_BlitSurface(src, nullptr, dst, &at);
        return;
    }
    // Locals, so the compiler need not reload them after every byte written.
    const Uint32 amask = src->format->Amask;
    const Uint8 ashift = src->format->Ashift;
    const int xs = std::max(0, -x0), ys = std::max(0, -y0);
    const int xe = std::min(src->w, dst->w - x0), ye = std::min(src->h, dst->h - y0);
    if (xs >= xe || ys >= ye) return;
    const bool lockSrc = SDL_MUSTLOCK(src), lockDst = SDL_MUSTLOCK(dst);
    if (lockSrc && SDL_LockSurface(src) != 0) return;
    if (lockDst && SDL_LockSurface(dst) != 0) {
        if (lockSrc) SDL_UnlockSurface(src);
        return;
    }
    for (int y = ys; y < ye; ++y) {
        const auto* srow =
            reinterpret_cast<const Uint8*>(src->pixels) + static_cast<std::ptrdiff_t>(y) * src->pitch;
        auto* drow = reinterpret_cast<Uint8*>(dst->pixels) + static_cast<std::ptrdiff_t>(y + y0) * dst->pitch;
        for (int x = xs; x < xe; ++x) {
            Uint32 sp;
            std::memcpy(&sp, srow + static_cast<std::ptrdiff_t>(x) * 4, 4);
            const Uint32 sa = (sp & amask) >> ashift;
            if (sa == 0) continue;
            Uint8& da = drow[static_cast<std::ptrdiff_t>(x + x0) * 4 + 3];  // RGBA32: bytes R, G, B, A
            da = static_cast<Uint8>(da == 0 ? sa : sa + (da * (255 - sa) + 127) / 255);
        }
    }
    if (lockDst) SDL_UnlockSurface(dst);
    if (lockSrc) SDL_UnlockSurface(src);
}

}  // namespace

// Read-only bytes of one font file: mapped where the system can, else read.
class TextRenderer::FontFile {
public:
    static std::shared_ptr<const FontFile> load(const std::string& path) {
        auto f = std::shared_ptr<FontFile>(new FontFile);
#ifdef OXYRA_TEXT_MMAP
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < INT_MAX) {
                void* m =
                    ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
                if (m != MAP_FAILED) f->mapped_ = m, f->size_ = static_cast<std::size_t>(st.st_size);
            }
            ::close(fd);
        }
        if (f->mapped_) return f;
#endif
        std::ifstream in(path, std::ios::binary);
        if (!in) return nullptr;
        f->copy_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f->size_ = f->copy_.size();
        if (f->size_ == 0 || f->size_ >= INT_MAX) return nullptr;
        return f;
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile() {
#ifdef OXYRA_TEXT_MMAP
        if (mapped_) ::munmap(mapped_, size_);
#endif
    }
    [[nodiscard]] const void* data() const { return mapped_ ? mapped_ : copy_.data(); }
    [[nodiscard]] int size() const { return static_cast<int>(size_); }

private:
    FontFile() = default;
    void* mapped_ = nullptr;
    std::size_t size_ = 0;
    std::vector<char> copy_;
};

std::shared_ptr<const TextRenderer::FontFile> TextRenderer::fontFile(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end())
        if (auto f = it->second.lock()) return f;
    auto f = FontFile::load(path);
    if (f) files_[path] = f;
    return f;
}

TextRenderer::TtfLibrary::TtfLibrary() : ok(TTF_Init() == 0) {}
TextRenderer::TtfLibrary::~TtfLibrary() {
    if (ok) TTF_Quit();
}

TextRenderer::TextRenderer(FontCatalog::Options fonts) : catalog_(std::move(fonts)) {}
TextRenderer::~TextRenderer() = default;

TTF_Font* TextRenderer::font(const FontFace& face, Script script, int pixelSize) {
    if (!ttf_.ok) return nullptr;
    // The script is part of the key: a fallback face may serve two scripts.
    FontKey key{face.file.string(), face.index, pixelSize, script};
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = ++useCounter_;
        return it->second.font.get();
    }
    std::shared_ptr<const FontFile> file = fontFile(std::get<0>(key));
    FontPtr opened(
        file ? TTF_OpenFontIndexRW(SDL_RWFromConstMem(file->data(), file->size()), 1, pixelSize, face.index)
             : TTF_OpenFontIndex(std::get<0>(key).c_str(), pixelSize, face.index));
    if (!opened) return nullptr;
    TTF_SetFontDirection(opened.get(), TTF_DIRECTION_LTR);  // all nine languages
    setScript(opened.get(), script);
    if (fonts_.size() >= kMaxOpenFonts) {
        const auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        fonts_.erase(oldest);
    }
    TTF_Font* raw = opened.get();
    fonts_.emplace(std::move(key), OpenFont{std::move(file), std::move(opened), ++useCounter_});
    return raw;
}

std::optional<TextLayout> TextRenderer::layout(const TextRequest& request) {
    const float ppu = request.pixelsPerUnit > 0 ? request.pixelsPerUnit : 1.0f;
    const std::string text = utf8::sanitize(request.text);
    const Script script = chooseScript(text, request.cjkPreference);
    const std::optional<FontFace> face = catalog_.resolve(request.font, script);
    if (!face) return std::nullopt;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(request.size * ppu)));
    TTF_Font* f = font(*face, script, pixelSize);
    if (!f) return std::nullopt;

    // The breaker measures each chosen line while trying it; remember the
    // widths so the lines are not shaped twice.
    std::unordered_map<std::string, int> widths;
    auto measurePx = [&](std::string_view s) -> int {
        if (s.empty()) return 0;
        auto [it, added] = widths.try_emplace(std::string(s), 0);
        if (added) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(f, it->first.c_str(), &w, &h) == 0) it->second = w;
        }
        return it->second;
    };

    TextLayout out;
    out.face = *face;
    out.script = script;
    out.pixelSize = pixelSize;
    out.align = request.align;
    out.lineSkipPx = TTF_FontLineSkip(f);
    const bool wrapping = request.wrapWidth > 0;
    // The box is whole pixels; lines are broken to fit it exactly.
    const int wrapPx = wrapping ? std::max(1, static_cast<int>(std::lround(request.wrapWidth * ppu))) : 0;
    out.lines = breakLines(text, static_cast<float>(wrapPx),
                           [&](std::string_view s) { return static_cast<float>(measurePx(s)); });
    int widest = 0;
    for (const std::string& line : out.lines) {
        const int w = measurePx(line);
        widest = std::max(widest, w);
        out.lineWidthsPx.push_back(w);
        out.lineWidths.push_back(static_cast<float>(w) / ppu);
    }
    out.boxWidthPx = wrapping ? wrapPx : widest;
    out.width = wrapping ? request.wrapWidth : static_cast<float>(widest) / ppu;
    out.lineSkip = static_cast<float>(out.lineSkipPx) / ppu;
    out.height = static_cast<float>(out.lines.size()) * out.lineSkip;
    return out;
}

TextSurfacePtr TextRenderer::rasterize(const TextLayout& layout) {
    TTF_Font* f = font(layout.face, layout.script, layout.pixelSize);
    if (!f) return nullptr;
    const int w = std::max(1, layout.boxWidthPx);
    const int h = std::max(1, static_cast<int>(layout.lines.size()) * layout.lineSkipPx);
    TextSurfacePtr box(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!box) return nullptr;
    // Transparent white, so scaling the texture never pulls in a dark fringe.
    SDL_FillRect(box.get(), nullptr, SDL_MapRGBA(box->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].empty()) continue;
        const TextSurfacePtr line(TTF_RenderUTF8_Blended(f, layout.lines[i].c_str(), white));
        if (!line) continue;  // a line of nothing but invisible characters
        const int lineW = i < layout.lineWidthsPx.size() ? layout.lineWidthsPx[i] : line->w;
        int x = 0;
        if (layout.align == TextAlign::Center)
            x = (w - lineW) / 2;
        else if (layout.align == TextAlign::Right)
            x = w - lineW;
        compositeLine(box.get(), line.get(), x, static_cast<int>(i) * layout.lineSkipPx);
    }
    return box;
}

}  // namespace oxyra
