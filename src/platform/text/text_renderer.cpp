/*
 * Lays out text requests as measured lines and draws such layouts onto surfaces. layout() picks a
 * face by script, breaks the text by shaped widths and returns strings and sizes, not glyphs;
 * rasterize() and glyphs() shape the lines again with the same face and size. All of them get
 * their faces from font(), whose cache fonts_ owns the opened sizes. An opened size keeps its face
 * alive, and the face its file's bytes, while faces_ and files_ only watch, so that sizes and
 * faces of one file can share them.
 */
#include "platform/text/text_renderer.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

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
#include "platform/text/sized_face.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra {

// Read-only bytes of one font file: mapped where the system can, else read.
class TextRenderer::FontFile {
public:
    static std::shared_ptr<const FontFile> load(const std::string& path) {
        auto f = std::shared_ptr<FontFile>(new FontFile);
#ifdef OXYRA_TEXT_MMAP
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            // mmap refuses a length of 0, and size() returns an int, hence both bounds. When a
            // check or the mapping fails, the stream below reads the file instead.
            if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < INT_MAX) {
                // The mapping stays valid after the descriptor is closed, so only the address and
                // size are kept.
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
    // Faces read these bytes in place, so the address must not change while the object lives;
    // neither member is touched after load().
    [[nodiscard]] const void* data() const { return mapped_ ? mapped_ : copy_.data(); }
    [[nodiscard]] int size() const { return static_cast<int>(size_); }

private:
    FontFile() = default;
    void* mapped_ = nullptr;
    std::size_t size_ = 0;
    std::vector<char> copy_;
};

std::shared_ptr<const TextRenderer::FontFile> TextRenderer::fontFile(const std::string& path) {
    // An entry whose bytes are gone fails to lock, and the file is loaded again and the entry
    // replaced. A failed load is not remembered.
    if (auto it = files_.find(path); it != files_.end())
        if (auto f = it->second.lock()) return f;
    auto f = FontFile::load(path);
    if (f) files_[path] = f;
    return f;
}

SharedFace TextRenderer::sharedFace(const FontFace& face) {
    // The index is in the key because a font collection holds several faces in one file: they
    // share the bytes but not the face.
    const std::pair<std::string, int> key{face.file.string(), face.index};
    if (auto it = faces_.find(key); it != faces_.end())
        if (SharedFace f = it->second.lock()) return f;
    if (!freetype_) freetype_ = sharedFreeType();
    std::shared_ptr<const FontFile> file = fontFile(key.first);
    if (!file) return nullptr;
    // Both are read before the call: std::move(file) among the arguments could empty the pointer
    // before data() is evaluated.
    const void* data = file->data();
    const auto size = static_cast<std::size_t>(file->size());
    SharedFace f = SizedFace::openFace(freetype_, std::move(file), data, size, face.index);
    if (f) faces_[key] = f;
    return f;
}

TextRenderer::TextRenderer(FontCatalog::Options fonts) : catalog_(std::move(fonts)) {}
TextRenderer::~TextRenderer() = default;

void TextRenderer::closeFonts() {
    fonts_.clear();
    // A weak pointer keeps its control block, and with it the deleter that
    // holds the file's bytes: the old bytes would be found again.
    faces_.clear();
    files_.clear();
}

// The pointer belongs to fonts_ and ends with its entry, on eviction or in closeFonts().
SizedFace* TextRenderer::font(const FontFace& face, int pixelSize) {
    FontKey key{face.file.string(), face.index, pixelSize};
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = ++useCounter_;
        return it->second.face.get();
    }
    // A face that could not be opened arrives as null, which SizedFace::open() answers with null.
    std::unique_ptr<SizedFace> opened = SizedFace::open(sharedFace(face), pixelSize);
    if (!opened) return nullptr;
    // Room is made before the insertion, so the new font cannot be the one evicted. Each lookup
    // stamps a rising counter, and the smallest stamp is the font unused for longest.
    if (fonts_.size() >= kMaxOpenFonts) {
        const auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        fonts_.erase(oldest);
    }
    SizedFace* raw = opened.get();
    fonts_.emplace(std::move(key), OpenFont{std::move(opened), ++useCounter_});
    return raw;
}

SizedFace* TextRenderer::fallback(FontRole role, char32_t cp, int pixelSize) {
    const std::optional<FontFace> face = catalog_.fallback(role, cp);
    if (!face) return nullptr;
    SizedFace* f = font(*face, pixelSize);
    // The opened face is asked itself whether it has the character; if not, null leaves the
    // character with the main face.
    return f && f->provides(cp) ? f : nullptr;
}

ShapedLine TextRenderer::shape(std::string_view line, SizedFace& main, FontRole role, int pixelSize) {
    return shapeLine(line, main, [&](char32_t cp) { return fallback(role, cp, pixelSize); });
}

std::optional<TextLayout> TextRenderer::layout(const TextRequest& request) {
    // Sizes are multiplied and divided by this, so zero, a negative value or NaN becomes 1.
    const float ppu = request.pixelsPerUnit > 0 ? request.pixelsPerUnit : 1.0f;
    const std::string text = utf8::sanitize(request.text);
    const Script script = chooseScript(text, request.cjkPreference);
    const std::optional<FontFace> face = catalog_.resolve(request.font, script);
    if (!face) return std::nullopt;
    // Size 10 at 1.25 pixels per unit is 12.5, rounded to 13. At least 1, because
    // SizedFace::open() refuses 0.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(request.size * ppu)));
    SizedFace* f = font(*face, pixelSize);
    if (!f) return std::nullopt;

    // The breaker measures each chosen line while trying it; remember the
    // widths so the lines are not shaped twice.
    std::unordered_map<std::string, int> widths;
    // The string alone is key enough, since face, role and size are fixed within one layout.
    auto measurePx = [&](std::string_view s) -> int {
        if (s.empty()) return 0;
        auto [it, added] = widths.try_emplace(std::string(s), 0);
        if (added) it->second = shape(it->first, *f, request.font, pixelSize).widthPx();
        return it->second;
    };

    TextLayout out;
    out.face = *face;
    out.role = request.font;
    out.pixelSize = pixelSize;
    out.align = request.align;
    out.lineSkipPx = f->lineSkip();
    const bool wrapping = request.wrapWidth > 0;
    // The box is whole pixels; lines are broken to fit it exactly.
    const int wrapPx = wrapping ? std::max(1, static_cast<int>(std::lround(request.wrapWidth * ppu))) : 0;
    out.lines = breakLines(
        text, static_cast<float>(wrapPx),
        [&](std::string_view s) { return static_cast<float>(measurePx(s)); },
        script == Script::Japanese ? CjkLanguage::Japanese : CjkLanguage::Chinese);
    int widest = 0;
    for (const std::string& line : out.lines) {
        const int w = measurePx(line);
        widest = std::max(widest, w);
        out.lineWidthsPx.push_back(w);
        out.lineWidths.push_back(static_cast<float>(w) / ppu);
    }
    // A wrapped text reports the width it was asked for, unrounded, whatever its lines fill: 100.3
    // units at 1.5 gives a box of 150 pixels and a width of 100.3.
    out.boxWidthPx = wrapping ? wrapPx : widest;
    out.width = wrapping ? request.wrapWidth : static_cast<float>(widest) / ppu;
    out.lineSkip = static_cast<float>(out.lineSkipPx) / ppu;
    // Built from the whole-pixel line skip to match the surface: three lines of 20 pixels at 2
    // pixels per unit are 30 units high and 60 pixels drawn.
    out.height = static_cast<float>(out.lines.size()) * out.lineSkip;
    return out;
}

TextSurfacePtr TextRenderer::rasterize(const TextLayout& layout) {
    SizedFace* f = font(layout.face, layout.pixelSize);
    if (!f) return nullptr;
    // Empty text without wrapping has a box 0 pixels wide; the surface still gets 1.
    const int w = std::max(1, layout.boxWidthPx);
    const int h = std::max(1, static_cast<int>(layout.lines.size()) * layout.lineSkipPx);
    TextSurfacePtr box(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!box) return nullptr;
    // Transparent white, so scaling the texture never pulls in a dark fringe.
    SDL_FillRect(box.get(), nullptr, SDL_MapRGBA(box->format, 255, 255, 255, 0));
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        // An empty line draws nothing but keeps its place, since the baseline is computed from i.
        if (layout.lines[i].empty()) continue;
        const ShapedLine line = shape(layout.lines[i], *f, layout.role, layout.pixelSize);
        const int lineW = line.widthPx();
        int x = 0;
        // A line wider than the box gets a negative x, and drawGlyph() clips it: 104 pixels in 100
        // start at -2 when centred, at -4 when right-aligned.
        if (layout.align == TextAlign::Center)
            x = (w - lineW) / 2;
        else if (layout.align == TextAlign::Right)
            x = w - lineW;
        drawLine(line, box.get(), x, static_cast<int>(i) * layout.lineSkipPx + f->ascent());
    }
    return box;
}

std::vector<TextRenderer::Glyph> TextRenderer::glyphs(const TextLayout& layout, std::size_t line) {
    std::vector<Glyph> out;
    SizedFace* f = font(layout.face, layout.pixelSize);
    if (!f || line >= layout.lines.size()) return out;
    // The loop's reference to `glyphs` keeps the whole temporary ShapedLine alive until the loop
    // ends.
    for (const PlacedGlyph& g : shape(layout.lines[line], *f, layout.role, layout.pixelSize).glyphs) {
        // FreeType leaves the family name null when the font gives none.
        const char* family = g.face->face()->family_name;
        out.push_back({g.glyph, g.cluster, g.x, g.rise, family ? family : ""});
    }
    return out;
}

}  // namespace oxyra
