#pragma once
// What a Text node needs from the font machinery: measuring a laid-out text and
// rasterising it. The concrete engine (fonts, line breaking, FreeType) lives in
// platform/text; nodes only see this interface.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace oxyra {

enum class TextAlign { Left, Center, Right };

/// Which of the app's two typefaces a text uses; the app names them in its
/// configuration, the platform maps each to a regular or a bold font file.
enum class FontRole : unsigned char {
    Body,      ///< most texts
    Emphasis,  ///< titles, buttons, figures: the heavier face
};

struct TextStyle {
    std::string text = {};
    FontRole font = FontRole::Body;
    float size = 14;  ///< content units
    float width = 0;  ///< wrap width in content units; 0 = no wrapping
    TextAlign align = TextAlign::Left;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextMetrics {
    float width = 0, height = 0;  ///< content units
    int lines = 0;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class TextEngine {
public:
    virtual ~TextEngine() = default;
    /// Size of the laid-out text, as it will be drawn.
    virtual TextMetrics measure(const TextStyle& style) = 0;
    /// White glyphs on transparent, RGBA; the caller tints. Null on failure.
    virtual SurfacePtr rasterize(const TextStyle& style) = 0;
    /// Pixels per content unit that rasterize() renders at.
    [[nodiscard]] virtual float pixelsPerUnit() const = 0;
    /// How texts of Han characters without kana are drawn: Simplified Chinese
    /// glyph forms (true) or Japanese ones (false, the default).
    virtual void preferChineseHan(bool) {}
    /// Fonts were added or replaced after start (a browser fetches the CJK
    /// faces and the whole Latin ones once the first screen is up): a face
    /// found missing is looked for again, and open fonts are read anew.
    virtual void fontsArrived() {}
    /// Whether a text laid out since the last fontsArrived() lacked a face
    /// for some of its letters: only then can fonts that arrive change a text
    /// already drawn. An engine that cannot tell says so.
    [[nodiscard]] virtual bool lackedFaces() const { return true; }
    /// Where fonts come only as fetched (a browser): called once for each
    /// fallback face a text needs and no folder has, with its file name stem
    /// ("NotoSansThai"); fontsArrived() follows once it is in resources/fonts.
    virtual void fetchMissingFonts(std::function<void(std::string_view stem)>) {}
};

}  // namespace oxyra
