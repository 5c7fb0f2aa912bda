#pragma once
// Damage: which pixels of the screen a frame changes. Each frame the tracker
// walks the display list as it will be drawn and keeps, for every node that
// draws, what decides its pixels (its whole transform to pixels, size,
// opacity, colour, content, clip) and the pixel box it covers. Against the
// last frame, a node that moved, appeared, vanished, changed its look or its
// place in the drawing order damages its old box and its new one; the boxes
// are merged into a few rectangles. Drawing only inside them over the last
// frame gives the same pixels as drawing the whole screen, at the cost of
// what changed.
//
// Nodes keep plain public fields (x, alpha, ...) that scenes and tweens set
// directly, so the tracker compares what it saw rather than being told: a
// change made any way at all is caught.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/display/affine.hpp"
#include "platform/display/color.hpp"

namespace oxyra {

class Group;
class Node;

/// A box of whole pixels, [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
    [[nodiscard]] long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    [[nodiscard]] PixelRect united(const PixelRect& o) const;
    [[nodiscard]] PixelRect intersected(const PixelRect& o) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// The smallest box of whole pixels that holds `b`.
PixelRect pixelsCovering(const Bounds& b);

/// Merges boxes into at most `most` boxes that cover them all: boxes whose
/// union draws few pixels more than they do (overlapping, side by side,
/// small and near) become one.
std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, std::size_t most);

class DamageTracker {
public:
    /// At most this many rectangles a frame; beyond it, the closest merge.
    static constexpr std::size_t kMostRects = 6;

    /// Walks `roots` (drawn in this order, each mapped to pixels by
    /// `toPixels`, the first clipped to `firstClip` in pixels when given) on a
    /// screen of w x h pixels. Returns the rectangles whose pixels differ from
    /// the last frame walked: none when nothing changed, the whole screen on
    /// the first walk, after invalidate() or when the screen changed.
    std::vector<PixelRect> collect(const std::vector<const Group*>& roots, const Affine& toPixels, int w, int h,
                                   const PixelRect* firstClip = nullptr);
    /// The next collect() gives the whole screen (the pixels kept are lost or
    /// something outside the display list changed: pictures arrived).
    void invalidate() { valid_ = false; }
    /// The nodes the last walk found drawing something on screen, in drawing
    /// order. Valid until the display list changes.
    [[nodiscard]] std::vector<const Node*> drawnNodes() const;

    /// What decides one node's pixels, as the last walk saw it.
    struct Look {
        const Node* node = nullptr;
        Affine toPixels;  ///< the node's box to pixels
        float w = 0, h = 0, alpha = 0;
        Color colour;
        std::uint64_t content = 0;  ///< the picture or the laid-out text
        PixelRect clip;
        friend bool operator==(const Look&, const Look&) = default;
    };

private:
    struct Drawn {
        Look look;
        PixelRect box;  ///< the pixels it may touch, inside its clip
    };
    void walk(const Group& g, const Affine& parent, float parentAlpha, const PixelRect& clip);
    void leaf(const Node& n, const Affine& m, float alpha, const PixelRect& clip);

    std::vector<Drawn> last_, now_;
    std::unordered_map<const Node*, std::size_t> lastIndex_;
    PixelRect screen_;
    Affine toPixels_;
    bool valid_ = false;
};

}  // namespace oxyra
