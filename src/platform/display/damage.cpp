#include "platform/display/damage.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/display/group.hpp"
#include "platform/display/image.hpp"
#include "platform/display/rect.hpp"
#include "platform/display/text.hpp"

namespace oxyra {

PixelRect PixelRect::united(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
    const PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect pixelsCovering(const Bounds& b) {
    if (b.empty) return {};
    // Bounds that are not numbers (a transform gone bad) name no pixel:
    // left out rather than cast to int, which is undefined.
    if (!std::isfinite(b.xMin + b.yMin + b.xMax + b.yMax)) return {};
    // Far off-screen nodes (a scene parked beyond the edge) stay in int range.
    auto lo = [](float v) { return static_cast<int>(std::clamp(std::floor(v), -1e8f, 1e8f)); };
    auto hi = [](float v) { return static_cast<int>(std::clamp(std::ceil(v), -1e8f, 1e8f)); };
    return {lo(b.xMin), lo(b.yMin), hi(b.xMax), hi(b.yMax)};
}

std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, std::size_t most) {
    std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
    most = std::max<std::size_t>(most, 1);
    // Each rectangle walks the whole display list once more: about what
    // drawing this many pixels costs. Two boxes whose union draws fewer
    // pixels more than that become one.
    constexpr long long kRectCost = 64 * 64;
    for (;;) {
        // The pair whose union draws the fewest pixels more than the two do.
        std::size_t bi = 0, bj = 0;
        long long best = 0;
        bool found = false;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const long long more = rects[i].united(rects[j]).area() - rects[i].area() - rects[j].area();
                if (!found || more < best) best = more, bi = i, bj = j, found = true;
            }
        if (!found || (best > kRectCost && rects.size() <= most)) return rects;
        rects[bi] = rects[bi].united(rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

namespace {

std::uint64_t contentOf(const Node& n) {
    switch (n.kind()) {
        case NodeKind::Image: {
            const auto& img = static_cast<const Image&>(n);
            const std::uint64_t h = std::hash<std::string>{}(img.path());
            return h * 4 + static_cast<std::uint64_t>(img.base()) * 2 + (img.placeholder ? 1 : 0);
        }
        case NodeKind::Text:
            return std::hash<std::string>{}(static_cast<const Text&>(n).cacheKey());
        default:
            return 0;
    }
}

/// The colour the node hands the painter.
Color colourOf(const Node& n) {
    const Color t = n.tint;
    Color c{1, 1, 1};
    if (n.kind() == NodeKind::Rect) c = static_cast<const Rect&>(n).fill;
    if (n.kind() == NodeKind::Text) c = static_cast<const Text&>(n).color;
    return {c.r * t.r, c.g * t.g, c.b * t.b};
}

/// How far beyond its box a node may draw, in its own units: a missing
/// picture's cross has square ends that stick out at the corners.
float overhang(const Node& n) {
    if (n.kind() != NodeKind::Image || !static_cast<const Image&>(n).placeholder) return 0;
    return std::max(1.0f, std::min(n.width(), n.height()) * 0.06f);
}

}  // namespace

std::vector<const Node*> DamageTracker::drawnNodes() const {
    std::vector<const Node*> out;
    out.reserve(last_.size());
    for (const Drawn& d : last_) out.push_back(d.look.node);
    return out;
}

void DamageTracker::walk(const Group& g, const Affine& parent, float parentAlpha, const PixelRect& clip) {
    // The same tests, in the same order, as Group::draw.
    const float a = parentAlpha * g.alpha;
    if (!g.isVisible || a <= 0) return;
    const Affine m = parent * g.localTransform();
    PixelRect inside = clip;
    if (g.clip) {
        Bounds px;
        const Bounds& c = *g.clip;
        for (Point p : {Point{c.xMin, c.yMin}, Point{c.xMax, c.yMin}, Point{c.xMin, c.yMax}, Point{c.xMax, c.yMax}})
            px.add(m.apply(p));
        inside = pixelsCovering(px).intersected(clip);
        if (inside.empty()) return;
    }
    for (const auto& child : g.children()) {
        if (child->kind() == NodeKind::Group)
            walk(static_cast<const Group&>(*child), m, a, inside);
        else
            leaf(*child, m, a, inside);
    }
}

void DamageTracker::leaf(const Node& n, const Affine& parent, float parentAlpha, const PixelRect& clip) {
    const float a = parentAlpha * n.alpha;
    if (!n.isVisible || a <= 0) return;
    if (n.kind() == NodeKind::Text && static_cast<const Text&>(n).text().empty()) return;
    const Affine m = parent * n.localTransform() * n.boxTransform();
    const float w = n.width(), h = n.height(), o = overhang(n);
    Bounds px;
    for (Point p : {Point{-o, -o}, Point{w + o, -o}, Point{-o, h + o}, Point{w + o, h + o}}) px.add(m.apply(p));
    PixelRect box = pixelsCovering(px);
    // One pixel more all round: a filtering renderer blends the edge texels
    // into the pixels next to the box.
    box = PixelRect{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}.intersected(clip);
    if (box.empty()) return;  // draws nothing this frame
    now_.push_back({Look{&n, m, w, h, a, colourOf(n), contentOf(n), clip}, box});
}

std::vector<PixelRect> DamageTracker::collect(const std::vector<const Group*>& roots, const Affine& toPixels, int w,
                                              int h, const PixelRect* firstClip) {
    const PixelRect screen{0, 0, std::max(w, 0), std::max(h, 0)};
    now_.clear();
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (roots[i])
            walk(*roots[i], toPixels, 1, i == 0 && firstClip ? firstClip->intersected(screen) : screen);

    std::vector<PixelRect> dirty;
    if (!valid_ || !(screen == screen_) || !(toPixels == toPixels_)) {
        if (!screen.empty()) dirty.push_back(screen);
    } else {
        // Nodes in both frames, by their place in the last one, in today's order.
        std::vector<std::size_t> order, orderNow;
        std::vector<char> seen(last_.size(), 0);
        for (std::size_t i = 0; i < now_.size(); ++i) {
            const Drawn& d = now_[i];
            const auto it = lastIndex_.find(d.look.node);
            if (it == lastIndex_.end()) {
                dirty.push_back(d.box);
                continue;
            }
            const Drawn& before = last_[it->second];
            seen[it->second] = 1;
            if (!(before.look == d.look) || !(before.box == d.box)) {
                dirty.push_back(before.box);
                dirty.push_back(d.box);
            }
            order.push_back(it->second);
            orderNow.push_back(i);
        }
        for (std::size_t j = 0; j < last_.size(); ++j)
            if (!seen[j]) dirty.push_back(last_[j].box);
        // Nodes that changed places among each other: every one from the first
        // out of place to the last may now cover, or be covered by, another.
        std::vector<std::size_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::size_t first = 0, last = order.size();
        while (first < last && order[first] == sorted[first]) ++first;
        while (last > first && order[last - 1] == sorted[last - 1]) --last;
        for (std::size_t k = first; k < last; ++k) {
            dirty.push_back(last_[order[k]].box);
            dirty.push_back(now_[orderNow[k]].box);
        }
    }

    std::swap(last_, now_);
    lastIndex_.clear();
    for (std::size_t j = 0; j < last_.size(); ++j) lastIndex_[last_[j].look.node] = j;
    screen_ = screen;
    toPixels_ = toPixels;
    valid_ = true;
    return mergeRects(std::move(dirty), kMostRects);
}

}  // namespace oxyra
