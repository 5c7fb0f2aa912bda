/*
 * Stacks one thumbnail button per parsed video down the screen and lays a number and a caption
 * over each. A release runs open(), which works out the address for the current language and
 * either hands it to the system or shows an alert. The buttons and texts are kept in two vectors
 * so that destroyed() can take them off the screen.
 */
#include "appdata/main/videos/main.hpp"

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::videos {

void VideosScene::create(const Params&) {
    // Kept as a member because open() needs the list's watch page long after the buttons are
    // built.
    list_ = parseVideoList(*ctx.modules.load(kModuleName));
    helper::addBg(ctx, view(), 255);
    const std::string& device = ctx.globals.DEVICE;
    const float width = helper::isIpad(ctx) ? 340 : 300;
    const float height = helper::isTall(ctx) ? 146 : 116;
    float top = ctx.globals.navigationBar->height() + 10;
    for (const VideoEntry& entry : list_.videos) {
        const std::string file =
            "images/video/buttons/" + device + "/vid-" + std::to_string(entry.id) + ".png";
        // The handler captures its own copy of the entry, so it does not depend on the loop
        // variable.
        auto button =
            rt().widgets.newButton(&view(), {.defaultFile = file,
                                             .overFile = file,
                                             .width = width,
                                             .height = height,
                                             .onRelease = [this, entry](const TouchEvent&) { open(entry); }});
        button->id = std::to_string(entry.id);
        // The position is the button's centre: at width 300, x is 160 and the left edge falls at
        // 10.
        button->x = 10 + width / 2, button->y = top + height / 2;
        addCaption(entry, 10, top + height, width);
        top += height + 10;
        buttons_.push_back(std::move(button));
    }
}

void VideosScene::addCaption(const VideoEntry& entry, float left, float bottom, float width) {
    // The thumbnail leaves a dark band 26 units high along its bottom with a
    // blue badge 44 wide at its left: the number goes in the badge and the
    // caption after it, in the user's language, so no picture carries words.
    auto& d = rt().display;
    const auto& fonts = ctx.app.fonts;
    const Color white = ctx.app.colours.white.color();
    // Half of the 26-unit band, so both texts are centred on it vertically.
    const float y = bottom - 13;
    std::string number = helper::L(ctx, "VIDEO_X");
    // Replaces each X in the translated text, so "Video X" would read "Video 2" for id 2. The
    // search resumes one character on, past the digit just written, as ids are 1 to 3.
    for (auto at = number.find('X'); at != std::string::npos; at = number.find('X', at + 1))
        number.replace(at, 1, std::to_string(entry.id));
    auto badge = d.newText(&view(), {number, fonts.imagoMed, 8, 0, TextAlign::Center}, white);
    badge->x = left + 32, badge->y = y;
    captions_.push_back(std::move(badge));

    // One line: a caption too wide for the band steps down to 9 units.
    const float room = width - 62 - 8;
    auto caption = d.newText(&view(), {helper::L(ctx, entry.label), fonts.imagoMed, 12, 0, TextAlign::Left}, white);
    // Tries 11, 10 and 9 in turn and stops at the first that fits; at 9 the caption stays as it
    // is, even if still too wide.
    for (float size = 11; caption->width() > room && size >= 9; size -= 1)
        caption->setStyle({caption->text(), fonts.imagoMed, size, 0, TextAlign::Left});
    caption->anchorX = 0;
    caption->x = left + 62, caption->y = y;
    captions_.push_back(std::move(caption));
}

void VideosScene::open(const VideoEntry& entry) {
    // The language is read at the tap, not when the buttons were built.
    const std::string address = addressFor(list_, entry, ctx.globals.LANGUAGE);
    if (address.empty()) {
        ctx.log("Video " + std::to_string(entry.id) + " has no address");
        lifetime().alert({.title = helper::L(ctx, ctx.app.titles.videos),
                          .message = helper::L(ctx, "This video is not available yet."),
                          .buttons = {helper::L(ctx, "Okay")}});
        return;
    }
    ctx.log("Opening video " + std::to_string(entry.id) + ": " + address);
    if (!rt().system->openUrl(address))
        ctx.log("Video " + std::to_string(entry.id) + ": the address did not open");
}

BarState VideosScene::bar() const {
    return {.title = ctx.app.titles.videos, .backTarget = etc::config::AppConfig::Scenes::mainMenu};
}

void VideosScene::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

void VideosScene::destroyed() {
    for (auto& b : buttons_) b->removeSelf();
    buttons_.clear();
    for (auto& c : captions_) c->removeSelf();
    captions_.clear();
}

}  // namespace oxyra::appdata::videos
