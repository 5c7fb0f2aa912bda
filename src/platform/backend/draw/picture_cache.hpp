#pragma once
// Decoded pictures by base folder and path, held within a budget of bytes.
//
// A picture the screen shows is never evicted: those drawn in the last frame
// shown and in the frame being drawn stay, even when together they exceed
// the budget (two tall course pictures on a large screen). When a frame ends
// over budget, the least recently drawn of the others go until the rest fits;
// one drawn again later is decoded anew. Without the bound, every picture
// ever shown stayed decoded: a phone's whole course in one language is
// nearly 200 MB of pixels.
//
// A path known to have no picture is kept as empty pixels, so that it is not
// looked for on every frame; it costs nothing of the budget.
//
// Lookups happen for every picture of every frame, so the maps are per base
// folder and searched by path, without building a key.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/backend/draw/pixels.hpp"
#include "platform/system/paths.hpp"

namespace oxyra {

class PictureCache {
public:
    /// A phone's share for decoded pictures: the last three or four course
    /// pictures read (5 to 8 MB each) besides the screen's own. Reading a
    /// whole course in turn then stays under 80 MB on a phone and an iPad;
    /// 48 MiB took it to 84 and 106.
    static constexpr std::size_t kDefaultBudget = std::size_t{24} << 20;

    explicit PictureCache(std::size_t budget = kDefaultBudget) : budget_(budget) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    /// The cached pixels of a picture, marked as drawn in this frame (empty
    /// pixels: known to be missing); null when it is not cached.
    const Pixels* find(BaseDir base, const std::string& path);
    /// Stores a picture just decoded (or empty pixels for a missing one),
    /// drawn in this frame; the cache owns the pixels from now on.
    const Pixels& insert(BaseDir base, const std::string& path, Pixels pixels);
    /// Frees one picture now (whether or not the screen shows it).
    void erase(BaseDir base, const std::string& path);
    /// Forgets the paths known to be missing, so they are looked for again.
    void forgetMissing();

    /// The frame being drawn is now on screen: evicts the least recently
    /// drawn pictures it does not show until the cache fits its budget.
    void endFrame();

    /// Takes effect when the next frame ends.
    void setBudget(std::size_t bytes) { budget_ = bytes; }
    [[nodiscard]] std::size_t budget() const { return budget_; }
    /// Bytes of the pictures held, and how many are held (missing ones included).
    [[nodiscard]] std::size_t bytes() const { return bytes_; }
    [[nodiscard]] std::size_t size() const;

private:
    struct Entry {
        Pixels pixels;
        std::size_t bytes = 0;
        std::uint64_t drawnIn = 0;  ///< the frame that last drew it
    };
    using Shelf = std::unordered_map<std::string, Entry>;
    /// Drawn in the last frame shown, or in the one being drawn.
    [[nodiscard]] bool onScreen(const Entry& e) const { return e.drawnIn >= shown_; }
    void evictToBudget();

    std::array<Shelf, 3> shelves_;  // by BaseDir
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t shown_ = 0;  ///< frames ended so far; the frame being drawn is shown_ + 1
};

}  // namespace oxyra
