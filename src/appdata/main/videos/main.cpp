/*
 * Loads the video list and stacks one picture button per entry under the navigation bar. Releasing
 * a button passes its entry to open, which works out the address for the current language and
 * either hands it to the system or shows an alert. Both list and buttons are kept as members: open
 * needs the watch page, and destroyed has to remove the buttons.
 */
#include "appdata/main/videos/main.hpp"

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"

namespace oxyra::appdata::videos {

void VideosScene::create(const Params&) {
    list_ = parseVideoList(*ctx.modules.load(kModuleName));
    helper::addBg(ctx, view(), 255);
    const std::string& device = ctx.globals.DEVICE;
    const float width = helper::isIpad(ctx) ? 340 : 300;
    const float height = helper::isTall(ctx) ? 146 : 116;
    float top = ctx.globals.navigationBar->height() + 10;
    for (const VideoEntry& entry : list_.videos) {
        // The picture follows the entry's id, not its place in the list, so reordering the entries
        // moves the pictures with them.
        const std::string file =
            "images/video/buttons/" + device + "/vid-" + std::to_string(entry.id) + ".png";
        // The handler holds its own copy of the entry and does not depend on the loop variable.
        auto button =
            rt().widgets.newButton(&view(), {.defaultFile = file,
                                             .overFile = file,
                                             .width = width,
                                             .height = height,
                                             .onRelease = [this, entry](const TouchEvent&) { open(entry); }});
        button->id = std::to_string(entry.id);
        button->x = 10 + width / 2, button->y = top + height / 2;
        top += height + 10;
        buttons_.push_back(std::move(button));
    }
}

void VideosScene::open(const VideoEntry& entry) {
    // Worked out at the moment of the tap, so it follows the language in force then.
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
    // Clearing the vector only drops this scene's references; taking the buttons off the screen is
    // a step of its own.
    for (auto& b : buttons_) b->removeSelf();
    buttons_.clear();
}

}  // namespace oxyra::appdata::videos
