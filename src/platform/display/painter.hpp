#pragma once
// What nodes draw on. Every call carries one affine transform `m` that maps the
// node's box [0,w]x[0,h] to pixels, so rotation, negative scale and nesting
// need no special case. The backends' canvas implements it; nodes, and so
// everything scenes build, stay free of any drawing library.
#include <string>

#include "platform/display/affine.hpp"
#include "platform/display/color.hpp"
#include "platform/display/text_engine.hpp"
#include "platform/system/paths.hpp"

namespace oxyra {

/// What drawImage draws for a picture that cannot be loaded.
enum class Unreadable { Placeholder, Nothing };

class Painter {
public:
    virtual ~Painter() = default;

    virtual void fillBox(const Affine& m, float w, float h, Color c, float alpha) = 0;
    virtual void drawImage(const Affine& m, float w, float h, const std::string& path, BaseDir base,
                           Color tint, float alpha, Unreadable unreadable) = 0;
    /// `key` names the text's pixels (see textCacheKey); it is worked out once
    /// per text, not once per frame.
    virtual void drawText(const Affine& m, float w, float h, const std::string& key, const TextStyle& style,
                          TextEngine& engine, Color c, float alpha) = 0;
    /// Restricts drawing to the pixel box of `box` under `m`, intersected with
    /// the clip already in force, until the matching popClip().
    virtual void pushClip(const Affine& m, const Bounds& box) = 0;
    virtual void popClip() = 0;

    /// pushClip for the lifetime of the scope.
    class ClipScope {
    public:
        ClipScope(Painter& p, const Affine& m, const Bounds& box) : p_(p) { p_.pushClip(m, box); }
        ~ClipScope() { p_.popClip(); }
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;

    private:
        Painter& p_;
    };
};

/// What determines a laid-out text's pixels, as one string.
std::string textCacheKey(const TextStyle& style);

}  // namespace oxyra
