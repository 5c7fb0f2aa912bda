#pragma once
// Display: makes nodes and puts them into a group (the stage root when no
// group is given), the way scenes build their views.
#include <memory>
#include <string>

#include "platform/display/group.hpp"
#include "platform/display/image.hpp"
#include "platform/display/rect.hpp"
#include "platform/display/stage.hpp"
#include "platform/display/text.hpp"

namespace oxyra {

class Display {
public:
    Display(Stage& stage, std::shared_ptr<TextEngine> text, float contentWidth, float contentHeight)
        : stage_(stage), text_(std::move(text)), w_(contentWidth), h_(contentHeight) {}

    GroupPtr newGroup(Group* parent = nullptr) { return put<Group>(parent); }
    /// A rectangle whose anchor point (default: centre) is at x, y.
    std::shared_ptr<Rect> newRect(Group* parent, float x, float y, float w, float h, Color fill = {}) {
        auto r = put<Rect>(parent, w, h, fill);
        r->x = x, r->y = y;
        return r;
    }
    std::shared_ptr<Image> newImage(Group* parent, const std::string& path, float w, float h,
                                    BaseDir base = BaseDir::Resource) {
        return put<Image>(parent, path, w, h, base);
    }
    std::shared_ptr<Text> newText(Group* parent, TextStyle style, Color color = {}) {
        return put<Text>(parent, text_, std::move(style), color);
    }

    [[nodiscard]] Stage& stage() { return stage_; }
    [[nodiscard]] const std::shared_ptr<TextEngine>& textEngine() const { return text_; }
    [[nodiscard]] float contentWidth() const { return w_; }
    [[nodiscard]] float contentHeight() const { return h_; }

private:
    template <class T, class... A>
    std::shared_ptr<T> put(Group* parent, A&&... a) {
        auto n = std::make_shared<T>(std::forward<A>(a)...);
        (parent ? *parent : stage_.root()).insert(n);
        return n;
    }
    Stage& stage_;
    std::shared_ptr<TextEngine> text_;
    float w_, h_;
};

}  // namespace oxyra
