#pragma once
// Canvas: draws boxes, pictures and texts on an SDL renderer through one affine
// transform each (SDL_RenderGeometry carries rotation, negative scale and
// nesting). It caches decoded pictures and rendered texts by what determines
// their pixels, so a frame that changes nothing uploads nothing.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/display/affine.hpp"
#include "platform/display/color.hpp"
#include "platform/display/text_engine.hpp"
#include "platform/system/paths.hpp"

namespace oxyra {

/// The file to load for a picture: "@4x" at 3 or more pixels per content unit,
/// "@2x" at 1.5 or more, else the plain file; a missing variant falls back to
/// the next smaller one and finally to the plain file. Empty when none exists.
std::filesystem::path chooseImageVariant(const std::filesystem::path& plain, float pixelsPerUnit,
                                         const std::function<bool(const std::filesystem::path&)>& exists);

/// What determines a laid-out text's pixels, as one string.
std::string textCacheKey(const TextStyle& style);

class Canvas {
public:
    Canvas(SDL_Renderer* renderer, const Paths& paths, float pixelsPerUnit);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// `m` maps the box [0,w]x[0,h] to pixels.
    void fillBox(const Affine& m, float w, float h, Color c, float alpha);
    void drawImage(const Affine& m, float w, float h, const std::string& path, BaseDir base, Color tint,
                   float alpha);
    /// `key` names the text's pixels (see textCacheKey); it is worked out once
    /// per text, not once per frame.
    void drawText(const Affine& m, float w, float h, const std::string& key, const TextStyle& style,
                  TextEngine& engine, Color c, float alpha);

    /// Restricts drawing to the pixel box of `box` under `m` (intersected with
    /// any enclosing clip) for the scope's lifetime.
    class ClipScope {
    public:
        ClipScope(Canvas& c, const Affine& m, const Bounds& box);
        ~ClipScope();
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;

    private:
        Canvas& c_;
        bool hadClip_;
        SDL_Rect old_;
    };

    /// Call once per drawn frame; evicts text textures unused for a while.
    void endFrame();

    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    [[nodiscard]] float pixelsPerUnit() const { return ppu_; }
    /// Every resource picture that was drawn (or tried), and every picture that could not be loaded.
    [[nodiscard]] const std::set<std::string>& requestedImages() const { return requested_; }
    [[nodiscard]] const std::set<std::string>& missingImages() const { return missing_; }
    /// True when the last drawImage of this path drew the placeholder.
    [[nodiscard]] bool isMissing(const std::string& path) const { return missing_.count(path) != 0; }
    [[nodiscard]] std::size_t cachedTextures() const { return images_.size() + texts_.size(); }

private:
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    SDL_Texture* imageTexture(const std::string& path, BaseDir base);
    SDL_Texture* textTexture(const std::string& key, const TextStyle& style, TextEngine& engine, Color c);
    void quad(const Affine& m, float w, float h, SDL_Texture* tex, Color c, float alpha);
    void placeholder(const Affine& m, float w, float h, float alpha);

    SDL_Renderer* renderer_;
    const Paths& paths_;
    float ppu_;
    std::unordered_map<std::string, SDL_Texture*> images_;  // null = known missing
    std::unordered_map<std::string, TextEntry> texts_;
    std::set<std::string> missing_, requested_;
    std::uint64_t frame_ = 0;
    std::optional<SDL_Rect> clip_;
};

}  // namespace oxyra
