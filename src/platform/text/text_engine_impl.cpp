// The display list's text engine on top of the text renderer.
#include <map>

#include "platform/core/log.hpp"
#include "platform/text/text_engine_factory.hpp"
#include "platform/text/text_renderer.hpp"

namespace oxyra {
namespace {

// Measuring and drawing both go through layout(), which answers from layouts_ or asks the
// renderer. A changed Han preference or newly arrived fonts empty that map, because its entries
// name the faces chosen before.
class FontTextEngine : public TextEngine {
public:
    FontTextEngine(const Paths& paths, float ppu)
        : renderer_(FontCatalog::Options{paths.resources, true, [](std::string_view l) { logLine(l); }}),
          ppu_(ppu) {}

    TextMetrics measure(const TextStyle& style) override {
        const TextLayout* l = layout(style);
        if (!l) return {};
        return {l->width, l->height, static_cast<int>(l->lines.size())};
    }

    SurfacePtr rasterize(const TextStyle& style) override {
        const TextLayout* l = layout(style);
        if (!l) return nullptr;
        return SurfacePtr(renderer_.rasterize(*l).release());
    }

    [[nodiscard]] float pixelsPerUnit() const override { return ppu_; }
    void preferChineseHan(bool chinese) override {
        const Script s = chinese ? Script::Chinese : Script::Japanese;
        // cjk_ is not part of the cache key, so layouts made under the other preference would
        // still be found.
        if (s != cjk_) layouts_.clear();
        cjk_ = s;
    }
    void fetchMissingFonts(std::function<void(std::string_view)> fetch) override {
        renderer_.catalog().fetchMissing(std::move(fetch));
    }
    [[nodiscard]] bool lackedFaces() const override { return renderer_.catalog().anyMissing(); }
    void fontsArrived() override {
        renderer_.catalog().forgetMissing();
        // Layouts carry the face they were made with and open fonts hold the bytes they were read
        // from; with both gone, the next request resolves its face and opens its file again.
        layouts_.clear();
        renderer_.closeFonts();
    }

private:
    /// Layouts are kept for the texts seen recently: measuring and drawing the
    /// same text then lays it out once.
    const TextLayout* layout(const TextStyle& style) {
        // The text goes last: the fields before it are numbers, so a separator inside the text
        // cannot make two requests share a key.
        std::string key = std::to_string(static_cast<int>(style.font)) + '\x1f' + std::to_string(style.size) + '\x1f' +
                          std::to_string(style.width) + '\x1f' +
                          std::to_string(static_cast<int>(style.align)) + '\x1f' + style.text;
        if (auto it = layouts_.find(key); it != layouts_.end()) return &it->second;
        TextRequest req;
        req.text = style.text;
        req.font = style.font;
        req.size = style.size;
        req.wrapWidth = style.width;
        req.align = style.align;
        req.pixelsPerUnit = ppu_;
        req.cjkPreference = cjk_;
        auto l = renderer_.layout(req);
        if (!l) return nullptr;
        // Clearing comes before the insertion, so the returned pointer is to a live entry. The map
        // grows to 513 entries and the next new text starts it over, so a pointer from layout()
        // may end with a later call.
        if (layouts_.size() > 512) layouts_.clear();
        return &layouts_.emplace(std::move(key), std::move(*l)).first->second;
    }

    TextRenderer renderer_;
    float ppu_;
    Script cjk_ = Script::Japanese;
    std::map<std::string, TextLayout> layouts_;
};

}  // namespace

std::shared_ptr<TextEngine> makeTextEngine(const Paths& paths, float pixelsPerUnit) {
    return std::make_shared<FontTextEngine>(paths, pixelsPerUnit);
}

}  // namespace oxyra
