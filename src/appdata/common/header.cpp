/*
 * Builds the bar's nodes once in the constructor, behind an invisible group, and from then on
 * changes them in place as scenes come and go. Nothing can be seen until `update` is called with
 * `init` or `doTopSlide`. The add operations make a button visible and enabled, while the remove
 * ones disable it at once and let it fade. Back and corner presses go through `leaveBy`; the link
 * button runs the action its scene handed over. `backTarget_` and `linkAction_` are read at press
 * time, so one handler serves every scene.
 */
#include "appdata/common/header.hpp"

#include <algorithm>

#include "appdata/common/helper.hpp"
#include "appdata/common/one_line_text.hpp"

namespace oxyra::appdata::header {

namespace {
constexpr double kFade = 250;
// The back button's right edge, and the corner button's room at the right
// (its width and its margin): the title stays between them.
constexpr float kBackRight = 5 + 70;
constexpr float kCornerRoom = 30 + 5;
constexpr float kTitleGap = 4;  // between the title and either button
// A title too wide for its room is drawn smaller down to this size, and then cut.
constexpr float kTitleMinSize = 13;
}  // namespace

// On a bar 320 wide, half is 160: the back button leaves 85, the corner button 125. The smaller,
// less the gap of 4, is 81, so the title gets 162.
float NavigationBar::titleRoom(float contentWidth) {
    const float half = contentWidth / 2;
    // Centred, so the nearer button decides for both sides.
    return 2 * (std::min(half - kBackRight, half - kCornerRoom) - kTitleGap);
}

std::shared_ptr<NavigationBar> create(AppContext& ctx) { return std::make_shared<NavigationBar>(ctx); }

NavigationBar::NavigationBar(AppContext& ctx) : ctx_(ctx) {
    Services& rt = ctx.rt;
    Display& d = rt.display;
    const auto& fonts = ctx.app.fonts;
    const float W = ctx.globals.W;
    // Every device class other than the two iphone ones takes the iPad images and height.
    const bool ipad = !helper::isIphone(ctx);
    const std::string folder = ipad ? "ipad" : "iphone";
    height_ = ipad ? 47 : 44;

    bar_ = d.newGroup(&rt.stage.root());
    background_ = d.newImage(bar_.get(), "images/common/header/navbar/" + folder + "/navbar_bg.png",
                             ipad ? 384 : 320, height_);
    // Anchored at its top left corner, so the image starts at the bar's origin. The buttons keep
    // their positions as centres: 5 + 35 is a margin of 5 plus half of the width 70, which puts
    // the right edge at `kBackRight`.
    background_->anchorX = background_->anchorY = 0;

    backGroup_ = d.newGroup(bar_.get());
    back_ =
        rt.widgets.newButton(backGroup_.get(), {.defaultFile = "images/common/header/buttons/button.png",
                                                .overFile = "images/common/header/buttons/button_over.png",
                                                .width = 70,
                                                .height = 30});
    back_->x = 5 + 35, back_->y = 8 + 15;
    back_->setOnRelease(
        [this](const TouchEvent&) { leaveBy(backTarget_, ctx_.app.transitions.scenes.back); });
    backLabel_ = d.newText(backGroup_.get(),
                           {"Back", fonts.imagoBoo, fonts.sizes.titlebarBackBtn, 70, TextAlign::Center},
                           Color{1, 1, 1});
    backLabel_->x = 43, backLabel_->y = 22;
    backGroup_->isVisible = false;

    // Needs `bar_` to exist already, and must run before any `setTitle`, which removes the old
    // title without testing for one.
    title_ = newTitle(helper::L(ctx, ctx.app.titles.mainMenu), fonts.sizes.titlebarTitle);

    // Both corner buttons get the same place, so a scene takes one away before it adds the other.
    // The target is copied into the handler because it never changes, unlike the back button's.
    auto corner = [&](const char* file, const std::string& target) {
        auto b = rt.widgets.newButton(bar_.get(), {.defaultFile = file, .width = 30, .height = 30});
        b->x = W - 5 - 15, b->y = 8 + 15;
        b->isVisible = false;
        b->setEnabled(false);
        b->setOnRelease(
            [this, target](const TouchEvent&) { leaveBy(target, ctx_.app.transitions.scenes.default_); });
        return b;
    };
    using S = etc::config::AppConfig::Scenes;
    settings_ = corner("images/common/header/buttons/settings.png", S::settings);
    download_ = corner("images/common/header/buttons/download.png", S::cmDownload);

    // As wide as the back button, so the title's room between them stays the same.
    linkGroup_ = d.newGroup(bar_.get());
    link_ = rt.widgets.newButton(linkGroup_.get(), {.defaultFile = "images/common/header/buttons/button.png",
                                                    .overFile = "images/common/header/buttons/button_over.png",
                                                    .width = 70,
                                                    .height = 30});
    // Only the button image is mirrored, about its centre. The label is a separate text in the
    // group, so its words still read normally.
    link_->xScale = -1;  // the back button's arrow, pointing onwards
    link_->x = W - 5 - 35, link_->y = 8 + 15;
    link_->setEnabled(false);
    link_->setOnRelease([this](const TouchEvent&) {
        // A press that arrives after `removeLinkBtn` has emptied the action does nothing.
        if (!linkAction_) return;
        link_->setEnabled(false);  // one press, one scene change
        if (!linkAction_()) link_->setEnabled(true);
    });
    // Two lines fit in the button: long labels wrap rather than run out of it.
    linkLabel_ = d.newText(linkGroup_.get(), {"", fonts.imagoBoo, fonts.sizes.titlebarBackBtn - 1, 60,
                                              TextAlign::Center},
                           Color{1, 1, 1});
    // Mirrors the back label: that one stands at 43, 3 to the right of its button's centre at 40,
    // and this one 3 to the left of the centre at W - 40.
    linkLabel_->x = W - 43, linkLabel_->y = 22;
    linkGroup_->isVisible = false;
    bar_->isVisible = false;
}

// The handle is kept in a member belonging to the faded element, so that a later add or title
// change can cancel that fade alone.
void NavigationBar::fade(const NodePtr& node, ScopedHandle& handle, float to) {
    handle = ctx_.rt.animator.to(node, {.alpha = to}, {.time = kFade, .easing = Easing::OutQuad});
}

void NavigationBar::leaveBy(const std::string& sceneId, Slide effect) {
    // The back and settings buttons leave at the back duration, as does download.
    ctx_.rt.scenes.gotoScene(sceneId,
                             {effect, ctx_.app.transitions.duration.sceneBack, {{"doTransitions", false}}});
    back_->setEnabled(false);
    fade(backGroup_, backFade_, 0);
}

void NavigationBar::update(const UpdateFlags& f) {
    // `init` is tested before `doTopSlide`, so when both are set the bar appears at once and the
    // slide is skipped. `shown_` is never reset, which makes either of them work only once.
    if (f.init.value_or(false) && !shown_) {
        bar_->isVisible = true;
        shown_ = true;
    }
    if (f.doTopSlide.value_or(false) && !shown_) {
        bar_->isVisible = true;
        shown_ = true;
        // Animates from above the screen edge (-44 or -47) to the position the bar already has.
        slide_ = ctx_.rt.animator.from(bar_, {.y = -height_}, {.time = 500, .easing = Easing::OutQuad});
    }
    // Unset leaves the back group as it is, whereas an unset `init` or `doTopSlide` counts as
    // false. This changes visibility only, not the button's alpha, target or enabled state.
    if (f.backBtnVisible) backGroup_->isVisible = *f.backBtnVisible;
    ctx_.rt.stage.root().toFront(bar_.get());
}

void NavigationBar::addBackBtn(const std::string& sceneId, const std::string& label) {
    backLabel_->setText(helper::L(ctx_, label));
    // A fade-out left over from the previous scene would otherwise go on lowering the alpha that
    // is set to 1 below.
    backFade_.cancel();
    backGroup_->isVisible = true;
    backGroup_->alpha = 1;
    back_->setEnabled(true);
    backTarget_ = sceneId;
}

void NavigationBar::removeBackBtn() {
    back_->setEnabled(false);
    fade(backGroup_, backFade_, 0);
}

void NavigationBar::setTitle(const std::string& title, std::optional<float> size) {
    // The fade belongs to the node about to be removed. Its replacement is a new node, which is
    // why a title shows fully again after `fadeTitle`.
    titleFade_.cancel();
    title_->removeSelf();
    title_ = newTitle(helper::L(ctx_, title), size.value_or(ctx_.app.fonts.sizes.titlebarTitle));
}

std::shared_ptr<Text> NavigationBar::newTitle(const std::string& text, float size) {
    const FontRole font = ctx_.app.fonts.imagoBoo;
    const float W = ctx_.globals.W;
    const float room = titleRoom(W);
    const auto engine = ctx_.rt.display.textEngine();
    const auto measure = [&](const std::string& t, float s) {
        return engine->measure({.text = t, .font = font, .size = s}).width;
    };
    // One line between the buttons: smaller first, then cut with "...".
    const auto fit = fitOnOneLine(text, room, size, std::min(size, kTitleMinSize), measure);
    auto title =
        ctx_.rt.display.newText(bar_.get(), {fit.text, font, fit.size, room, TextAlign::Center}, Color{1, 1, 1});
    title->x = W / 2, title->y = 20;
    return title;
}

void NavigationBar::fadeTitle() { fade(title_, titleFade_, 0); }

void NavigationBar::showCornerButton(Button& b, ScopedHandle& h) {
    b.isVisible = true;
    b.alpha = 0;
    b.setEnabled(true);
    // The fade needs shared ownership of the node, so the reference is turned back into a shared
    // pointer. This requires a button already held by one, as the bar's members are.
    fade(std::static_pointer_cast<Node>(b.shared_from_this()), h, 1);
}

void NavigationBar::hideCornerButton(Button& b, ScopedHandle& h) {
    b.setEnabled(false);
    fade(std::static_pointer_cast<Node>(b.shared_from_this()), h, 0);
}

void NavigationBar::addSettingsBtn() { showCornerButton(*settings_, settingsFade_); }
void NavigationBar::removeSettingsBtn() { hideCornerButton(*settings_, settingsFade_); }
void NavigationBar::addDownloadBtn() { showCornerButton(*download_, downloadFade_); }
void NavigationBar::removeDownloadBtn() { hideCornerButton(*download_, downloadFade_); }

void NavigationBar::addLinkBtn(const std::string& label, std::function<bool()> onRelease) {
    linkLabel_->setText(helper::L(ctx_, label));
    linkAction_ = std::move(onRelease);
    linkFade_.cancel();
    linkGroup_->isVisible = true;
    linkGroup_->alpha = 1;
    link_->setEnabled(true);
}

void NavigationBar::removeLinkBtn() {
    link_->setEnabled(false);
    // Dropping the action also releases whatever the scene captured in it.
    linkAction_ = nullptr;
    fade(linkGroup_, linkFade_, 0);
}

}  // namespace oxyra::appdata::header
