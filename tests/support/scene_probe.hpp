#pragma once
// Reading what a scene shows: its star rows, its buttons, its pictures.
#include <string>
#include <vector>

#include "appdata/common/star_row.hpp"
#include "platform/display/group.hpp"
#include "platform/display/image.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::testing {

inline void walk(const Group& g, const std::function<void(const NodePtr&)>& fn) {
    for (const auto& c : g.children()) {
        fn(c);
        if (c->kind() == NodeKind::Group) walk(static_cast<const Group&>(*c), fn);
    }
}

/// The pictures drawn in the group (directly, not inside its groups).
inline std::vector<const Image*> imagesIn(const Group& g) {
    std::vector<const Image*> out;
    for (const auto& c : g.children())
        if (c->kind() == NodeKind::Image) out.push_back(static_cast<const Image*>(c.get()));
    return out;
}

/// The star rows under `g`, each as a text of one letter a star, left to
/// right: F full, H half (a half star over a faded star), X faded; a star
/// drawn any other way is '?'.
inline std::vector<std::string> starRows(const Group& g) {
    namespace sr = appdata::star_row;
    std::vector<std::string> rows;
    walk(g, [&](const NodePtr& n) {
        if (n->kind() != NodeKind::Group) return;
        const auto& row = static_cast<const Group&>(*n);
        std::string text;
        float lastX = -1e9f;
        for (const auto& place : row.children()) {
            if (place->kind() != NodeKind::Group) return;
            auto pics = imagesIn(static_cast<const Group&>(*place));
            if (pics.empty() || pics[0]->path() != sr::kStarImage) return;
            if (place->x <= lastX) return;  // left to right
            lastX = place->x;
            const bool faded = pics[0]->alpha == sr::kFadedAlpha;
            if (pics.size() == 1)
                text += pics[0]->alpha == 1.0f ? 'F' : faded ? 'X' : '?';
            else
                text += pics.size() == 2 && faded && pics[1]->path() == sr::kHalfStarImage &&
                                pics[1]->alpha == 1.0f
                            ? 'H'
                            : '?';
        }
        if (!text.empty()) rows.push_back(text);
    });
    return rows;
}

/// The buttons under `g` whose label is `label`.
inline std::vector<std::shared_ptr<Button>> buttonsLabelled(const Group& g, const std::string& label) {
    std::vector<std::shared_ptr<Button>> out;
    walk(g, [&](const NodePtr& n) {
        if (auto b = std::dynamic_pointer_cast<Button>(n); b && b->label() == label) out.push_back(b);
    });
    return out;
}

/// Whether a picture of that path is shown under `g`.
inline bool showsImage(const Group& g, const std::string& path) {
    bool found = false;
    walk(g, [&](const NodePtr& n) {
        if (n->kind() == NodeKind::Image && static_cast<const Image&>(*n).path() == path &&
            n->effectivelyVisible())
            found = true;
    });
    return found;
}

}  // namespace oxyra::testing
