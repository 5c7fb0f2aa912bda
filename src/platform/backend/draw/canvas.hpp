#pragma once
// Canvas: draws boxes, pictures and texts through one affine transform each,
// so rotation, negative scale and nesting need no special case. It draws
// either through an SDL renderer (a window: SDL_RenderGeometry carries any
// affine transform) or, headless, straight into a surface with the built-in
// rasteriser, which is several times faster than SDL's software triangles.
// It caches decoded pictures (within a budget of bytes, picture_cache.hpp)
// and rendered texts by what determines their pixels, so a frame that changes
// nothing uploads nothing.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend/draw/picture_cache.hpp"
#include "platform/backend/draw/pixels.hpp"
#include "platform/display/painter.hpp"

namespace oxyra {

/// The file to load for a picture: "@4x" at 3 or more pixels per content unit,
/// "@2x" at 1.5 or more, else the plain file; a missing variant falls back to
/// the next smaller one and finally to the plain file. Empty when none exists.
std::filesystem::path chooseImageVariant(const std::filesystem::path& plain, float pixelsPerUnit,
                                         const std::function<bool(const std::filesystem::path&)>& exists);

class Canvas final : public Painter {
public:
    /// Draws through an SDL renderer.
    Canvas(SDL_Renderer* renderer, const Paths& paths, float pixelsPerUnit);
    /// Draws into an ARGB8888 surface (which outlives the canvas).
    Canvas(SDL_Surface* target, const Paths& paths, float pixelsPerUnit);
    /// A canvas drawing into a surface moves to another one (a resized window).
    void retarget(SDL_Surface* target) {
        if (!renderer_) target_ = target;
    }
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// Paints the whole target opaque.
    void clear(Color c);
    /// Paints opaque only what the clip in force lets through (the whole
    /// target without one): a part of the screen about to be redrawn.
    void clearClip(Color c);
    /// A picture or a text still on screen although this frame did not draw
    /// it (the part redrawn lay elsewhere): its cached pixels stay as if drawn.
    void keepPicture(const std::string& path, BaseDir base) { pictures_.find(base, path); }
    void keepText(const std::string& key);
    /// Runs `draw` into a fresh transparent target of w x h pixels and returns
    /// it (straight alpha; the caller frees it), or null. Pictures and texts
    /// it alone decoded are freed with it: a snapshot is taken once, and the
    /// screen does not show them.
    SDL_Surface* renderOffscreen(int w, int h, const std::function<void()>& draw);

    void fillBox(const Affine& m, float w, float h, Color c, float alpha) override;
    void drawImage(const Affine& m, float w, float h, const std::string& path, BaseDir base, Color tint,
                   float alpha, Unreadable unreadable) override;
    void drawText(const Affine& m, float w, float h, const std::string& key, const TextStyle& style,
                  TextEngine& engine, Color c, float alpha) override;
    void pushClip(const Affine& m, const Bounds& box) override;
    void popClip() override;

    /// Call once per drawn frame, once it is on screen; evicts text textures
    /// unused for a while and pictures beyond the budget that it does not show.
    void endFrame();

    /// The bytes of decoded pictures kept beyond those on screen (PictureCache).
    void setPictureBudget(std::size_t bytes) { pictures_.setBudget(bytes); }
    [[nodiscard]] std::size_t pictureBytes() const { return pictures_.bytes(); }

    /// The SDL renderer, or null when drawing into a surface.
    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    [[nodiscard]] float pixelsPerUnit() const { return ppu_; }
    /// Every resource picture that was drawn (or tried), and every picture that could not be loaded.
    [[nodiscard]] const std::set<std::string>& requestedImages() const { return requested_; }
    [[nodiscard]] const std::set<std::string>& missingImages() const { return missing_; }
    /// True when the last drawImage of this path drew the placeholder.
    [[nodiscard]] bool isMissing(const std::string& path) const { return missing_.count(path) != 0; }
    /// Forgets the pictures found missing, so that they are looked for again
    /// (pictures added after start: a browser fetches most of them once the
    /// first screen is up).
    void forgetMissingImages();
    /// Drops every drawn text, so that each is drawn again: fonts arrived
    /// after start may draw what a missing-glyph box stood for.
    void forgetTexts();
    [[nodiscard]] std::size_t cachedTextures() const { return texts_.size() + pictures_.size(); }

private:
    struct TextEntry {
        Pixels pixels;
        SDL_Color colour{};  // baked into the pixels
        std::uint64_t lastUsed = 0;
    };
    Pixels upload(SDL_Surface* s);
    const Pixels* imagePixels(const std::string& path, BaseDir base);
    const Pixels* textPixels(const std::string& key, const TextStyle& style, TextEngine& engine, Color c);
    void quad(const Affine& m, float w, float h, const Pixels* px, Color c, float alpha);
    void sdlQuad(const Affine& m, float w, float h, SDL_Texture* tex, SDL_Color col);
    void rasterQuad(const Affine& m, float w, float h, SDL_Surface* src, SDL_Color col);
    void placeholder(const Affine& m, float w, float h, float alpha);
    /// A quad that would leave no pixel inside the target (and its clip) on
    /// the rasteriser's own path.
    [[nodiscard]] bool offTarget(const Affine& m, float w, float h) const;
    void applyClip();
    /// Frees what the snapshot just taken decoded for itself alone.
    void forgetSnapshotPixels();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;
    const Paths& paths_;
    float ppu_;
    PictureCache pictures_;
    std::unordered_map<std::string, TextEntry> texts_;
    /// While a snapshot draws: what it decoded that was not cached before.
    bool offscreen_ = false;
    std::vector<std::pair<BaseDir, std::string>> snapshotPictures_;
    std::vector<std::string> snapshotTexts_;
    std::set<std::string> missing_, requested_;
    std::uint64_t frame_ = 0;
    std::optional<SDL_Rect> clip_;
    std::vector<std::optional<SDL_Rect>> clipStack_;  // the clips that pushClip replaced
};

}  // namespace oxyra
