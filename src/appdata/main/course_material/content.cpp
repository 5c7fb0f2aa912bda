#include "appdata/main/course_material/content.hpp"

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/course_material/course_scene_parts.hpp"
#include "appdata/main/course_material/download_message.hpp"

namespace oxyra::appdata::course_material {

void ContentScene::create(const Params& params) {
    helper::getLanguage(ctx);
    folder_ = imageFolder(ctx.globals.DEVICE);
    Display& d = rt().display;
    helper::addBg(ctx, view(), 255);
    pageLayer_ = d.newGroup(&view());
    // The footer logos stand on white, in front of the page.
    auto band = d.newRect(&view(), 0, ctx.globals.H - 40, ctx.globals.W, 40, Color{1, 1, 1});
    band->anchorX = band->anchorY = 0;
    indicator_ = newLoadingIndicator(ctx, view());
    turning_ = turnEachFrame(lifetime(), indicator_);

    previousScene_ = param<std::string>(params, "previousScene", "");
    const auto content = param<nlohmann::json>(params, "content");
    if (content && !previousScene_.empty()) entry_ = parseEntry(*content);
    // Back must lead somewhere: a scene the app does not have counts as none.
    if (!rt().scenes.isRegistered(previousScene_)) previousScene_.clear();
    if (entry_) buildPage();
}

BarState ContentScene::bar() const {
    return {.backTarget = previousScene_.empty() ? std::string(etc::config::AppConfig::Scenes::courseMaterial)
                                                 : previousScene_};
}

void ContentScene::buildPage() {
    ctx.log("Creating content: " + entry_->label);
    if (passCount_ >= kMostPasses) {
        ctx.log("Ooops, infinite download loop!");
        return;
    }
    std::vector<DownloadJob> variants;  // of images that are here without theirs
    for (const PageImage& image : entry_->imagesFor(folder_)) {
        const auto name = pageImageName(ctx, image.img, folder_);
        if (!name) continue;  // not a course image path: nothing to show or fetch
        if (isPresent(ctx, *name, folder_)) {
            ctx.log("Getting file from local file system: " + *name);
            // Once a visit: a later page build may find it still on its way.
            if (variantMissing(ctx, *name, folder_) && askedVariants_.insert(*name).second)
                variants.push_back(variantJob(ctx, *name, folder_));
        } else {
            ctx.log("Getting file from CDN: " + *name);
            for (auto& job : fetchSet(ctx, *name, folder_)) jobs_.push_back(std::move(job));
        }
    }
    if (jobs_.empty())
        layOut();
    else
        startPass();
    fetchInBackground(std::move(variants));
}

void ContentScene::fetchInBackground(std::vector<DownloadJob> variants) {
    // A sharper picture for the next visit; the page does not wait for it, and
    // a failure costs the user nothing, so it is only logged.
    const std::size_t first = backgroundJobs_.size();
    for (auto& job : variants) backgroundJobs_.push_back(std::move(job));
    for (std::size_t i = first; i < backgroundJobs_.size(); ++i) {
        DownloadJob& job = backgroundJobs_[i];
        ctx.log("Download in the background: " + job.cdnImg + " to " + job.localImg);
        job.requestId = lifetime().download(job.cdnImg, documentsPath(ctx) / job.localImg,
                                 [this](const net::DownloadResult& r) {
                                     if (r.isError) ctx.log("Background download failed: " + r.url + ": " + r.error);
                                 },
                                 net::Body::Png);
    }
}

void ContentScene::layOut() {
    auto stack = rt().display.newGroup();
    float width = 0;
    for (const PageImage& image : entry_->imagesFor(folder_)) {
        const auto name = localImageName(image.img, folder_);
        if (!name) continue;
        auto picture =
            rt().display.newImage(stack.get(), *name, image.width, image.height, BaseDir::Documents);
        // A stored file that is no picture leaves its place empty.
        picture->placeholder = false;
        picture->anchorX = picture->anchorY = 0;
        picture->x = 0, picture->y = offset_;
        offset_ += image.height;
        width = std::max(width, image.width);
    }
    // Room below the last image, so that it scrolls clear of the footer.
    auto strip = rt().display.newRect(stack.get(), 0, offset_, width, 10);
    strip->anchorX = strip->anchorY = 0;
    strip->isVisible = false;
    stack->y = -20;

    const float barH = ctx.globals.navigationBar->height();
    scrollView_ =
        rt().widgets.newScrollView(pageLayer_.get(), {.left = 0,
                                                      .top = barH + 10,
                                                      .width = helper::isIpad(ctx) ? 354.0f : 320.0f,
                                                      .height = ctx.globals.H - (barH + 10) - 50,
                                                      .scrollHeight = offset_ + 10});
    scrollView_->content().insert(stack);
    indicator_->isVisible = false;
    // Nothing turns out of sight: a still page costs no frames.
    turning_.cancel();
}

void ContentScene::startPass() {
    ++passCount_;
    finished_ = 0;
    alertShown_ = false;
    startDownloads(ctx, lifetime(), jobs_, [this](const net::DownloadResult& r) { jobEnded(r); });
}

void ContentScene::jobEnded(const net::DownloadResult& result) {
    if (result.isError) {
        // A failed job never counts, so this pass builds no page. The user
        // hears of the pass once, in their words; the detail is for the log.
        ctx.log("Download failed: " + result.url + ": " + result.error);
        if (alertShown_) return;
        alertShown_ = true;
        lifetime().alert({.title = helper::L(ctx, "Network Error"),
                          .message = helper::L(ctx, failureMessageKey(result.failure)),
                          .buttons = {helper::L(ctx, "Okay")},
                          .onClose = [this](int) { leaveToCourseMenu(); }});
        return;
    }
    if (++finished_ < jobs_.size()) return;
    jobs_.clear();
    buildPage();
}

void ContentScene::leaveToCourseMenu() {
    if (leaving_) return;  // one change of scene, however many alerts are closed
    leaving_ = true;
    goToCourseMenu(ctx);
}

void ContentScene::onExiting() {
    cancelDownloads(ctx, jobs_);
    jobs_.clear();
    for (auto& job : backgroundJobs_) job.requestId.cancel();
    backgroundJobs_.clear();
}

}  // namespace oxyra::appdata::course_material
