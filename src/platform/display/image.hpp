#pragma once
#include <string>

#include "platform/display/node.hpp"
#include "platform/system/paths.hpp"

namespace oxyra {

/// A picture drawn from a file at a given content size. The file with "@2x"
/// or "@4x" before the extension is taken on dense screens (see ImageStore);
/// a missing or unreadable file draws a visible placeholder instead, or
/// nothing when `placeholder` is off (a picture that came from elsewhere, such
/// as a download, may turn out to be none).
class Image : public Node {
public:
    Image(std::string path, float w, float h, BaseDir base = BaseDir::Resource)
        : path_(std::move(path)), base_(base), w_(w), h_(h) {}

    bool placeholder = true;

    [[nodiscard]] NodeKind kind() const override { return NodeKind::Image; }
    [[nodiscard]] float width() const override { return w_; }
    [[nodiscard]] float height() const override { return h_; }
    void setSize(float w, float h) { w_ = w, h_ = h; }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] BaseDir base() const { return base_; }

    void draw(Painter& painter, const Affine& toPixels, float parentAlpha) override;
    [[nodiscard]] std::string describe() const override { return "image " + path_; }

private:
    std::string path_;
    BaseDir base_;
    float w_, h_;
};

}  // namespace oxyra
