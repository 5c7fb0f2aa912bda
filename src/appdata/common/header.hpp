#pragma once
// The navigation bar: one bar over every scene for the whole run, with a title,
// a back button at the left and a settings or download button at the right.
// Created once at start-up (hidden); scenes declare what it shows (BarState of
// app_scene.hpp) or drive it through the operations below, and its three
// buttons change scene by themselves. It outlives every scene, so its own
// fades are held by the bar, never by a scene.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "appdata/app_context.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::appdata::header {

struct UpdateFlags {
    std::optional<bool> init = {}, doTopSlide = {}, backBtnVisible = {};
};

class NavigationBar {
public:
    explicit NavigationBar(AppContext& ctx);

    /// Shows the bar (once per run, at once or sliding down), shows or hides
    /// the back group, and brings the bar in front of everything.
    void update(const UpdateFlags& flags);
    /// Back label = translation of `label` (default "Back"); back group shown
    /// and opaque, back button enabled, leading to `sceneId`.
    void addBackBtn(const std::string& sceneId, const std::string& label = "Back");
    /// Disables the back button and fades the back group out over 250 ms.
    void removeBackBtn();
    /// Replaces the title by the translation of `title`, opaque at once. It is
    /// drawn on one line between the back and the corner buttons: smaller than
    /// `size` when it is too wide, down to 13, and then cut with "...".
    void setTitle(const std::string& title, std::optional<float> size = std::nullopt);
    /// Fades the current title out over 250 ms.
    void fadeTitle();
    void addSettingsBtn();
    void removeSettingsBtn();
    void addDownloadBtn();
    void removeDownloadBtn();
    /// The link button at the right: the back button's shape turned to point
    /// right, labelled with the translation of `label`; `onRelease` runs when
    /// it is pressed, and the button stays disabled unless it returns false.
    void addLinkBtn(const std::string& label, std::function<bool()> onRelease);
    /// Disables the link button and fades it out over 250 ms.
    void removeLinkBtn();

    /// The bar's height (its background): 44 on the iphone classes, 47 on iPad.
    [[nodiscard]] float height() const { return height_; }
    [[nodiscard]] Group& group() { return *bar_; }
    [[nodiscard]] const std::shared_ptr<Button>& backButton() const { return back_; }
    [[nodiscard]] const std::shared_ptr<Button>& settingsButton() const { return settings_; }
    [[nodiscard]] const std::shared_ptr<Button>& downloadButton() const { return download_; }
    [[nodiscard]] const GroupPtr& linkGroup() const { return linkGroup_; }
    [[nodiscard]] const std::shared_ptr<Text>& title() const { return title_; }
    [[nodiscard]] const GroupPtr& backGroup() const { return backGroup_; }
    [[nodiscard]] const std::string& backTarget() const { return backTarget_; }
    [[nodiscard]] bool shown() const { return shown_; }

    /// The width the title has between the buttons, centred on a bar this wide.
    static float titleRoom(float contentWidth);

private:
    std::shared_ptr<Text> newTitle(const std::string& text, float size);
    void fade(const NodePtr& node, ScopedHandle& handle, float to);
    void leaveBy(const std::string& sceneId, Slide effect);
    void showCornerButton(Button& b, ScopedHandle& fadeHandle);
    void hideCornerButton(Button& b, ScopedHandle& fadeHandle);

    AppContext& ctx_;
    GroupPtr bar_, backGroup_, linkGroup_;
    std::shared_ptr<Image> background_;
    std::shared_ptr<Button> back_, settings_, download_, link_;
    std::shared_ptr<Text> backLabel_, title_, linkLabel_;
    std::function<bool()> linkAction_;
    std::string backTarget_;
    float height_ = 44;
    bool shown_ = false;
    ScopedHandle slide_, backFade_, titleFade_, settingsFade_, downloadFade_, linkFade_;
};

/// Creates the bar, hidden, on the stage.
std::shared_ptr<NavigationBar> create(AppContext& ctx);

}  // namespace oxyra::appdata::header
