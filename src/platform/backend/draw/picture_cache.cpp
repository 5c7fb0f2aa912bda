/*
 * Keeps a running byte total in step with the pixels held: storing a picture adds its size,
 * erasing or evicting it subtracts the same recorded size. Lookups and inserts stamp an entry with
 * the number of the frame being drawn, and eviction goes by that stamp. A pointer or reference
 * handed out holds only until its entry is erased or evicted.
 */
#include "platform/backend/draw/picture_cache.hpp"

#include <algorithm>
#include <vector>

namespace oxyra {

PictureCache::~PictureCache() {
    for (auto& shelf : shelves_)
        for (auto& [path, e] : shelf) e.pixels.release();
}

const Pixels* PictureCache::find(BaseDir base, const std::string& path) {
    auto& shelf = shelves_[static_cast<std::size_t>(base)];
    const auto it = shelf.find(path);
    if (it == shelf.end()) return nullptr;
    it->second.drawnIn = shown_ + 1;
    return &it->second.pixels;
}

const Pixels& PictureCache::insert(BaseDir base, const std::string& path, Pixels pixels) {
    Entry& e = shelves_[static_cast<std::size_t>(base)][path];
    // Zero for a new entry; for a path already held, the old size leaves the total before the new
    // one joins.
    bytes_ -= e.bytes;
    e.pixels.release();
    e.pixels = pixels;
    e.bytes = pixels.bytes();
    e.drawnIn = shown_ + 1;
    bytes_ += e.bytes;
    return e.pixels;
}

void PictureCache::erase(BaseDir base, const std::string& path) {
    auto& shelf = shelves_[static_cast<std::size_t>(base)];
    const auto it = shelf.find(path);
    if (it == shelf.end()) return;
    bytes_ -= it->second.bytes;
    it->second.pixels.release();
    shelf.erase(it);
}

void PictureCache::forgetMissing() {
    // Empty pixels count no bytes, so the total stays right without an update.
    for (auto& shelf : shelves_) std::erase_if(shelf, [](const auto& entry) { return !entry.second.pixels; });
}

std::size_t PictureCache::size() const {
    std::size_t n = 0;
    for (const auto& shelf : shelves_) n += shelf.size();
    return n;
}

void PictureCache::endFrame() {
    // Must precede eviction: when shown_ goes from 4 to 5, pictures stamped 5 stay and those
    // stamped 4 may go.
    ++shown_;
    if (bytes_ > budget_) evictToBudget();
}

void PictureCache::evictToBudget() {
    // Rarely more than a few hundred pictures: sorting them is cheap, and
    // happens only when a frame ends over budget.
    struct Candidate {
        std::uint64_t drawnIn;
        Shelf* shelf;
        Shelf::iterator at;
    };
    std::vector<Candidate> candidates;
    // Missing entries are passed over, since dropping them would free no bytes.
    for (auto& shelf : shelves_)
        for (auto it = shelf.begin(); it != shelf.end(); ++it)
            if (it->second.bytes > 0 && !onScreen(it->second))
                candidates.push_back({it->second.drawnIn, &shelf, it});
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.drawnIn < b.drawnIn; });
    for (const Candidate& c : candidates) {
        if (bytes_ <= budget_) break;
        bytes_ -= c.at->second.bytes;
        c.at->second.pixels.release();
        c.shelf->erase(c.at);  // the other candidates' iterators stay valid
    }
}

}  // namespace oxyra
