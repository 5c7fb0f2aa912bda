/*
 * Works out which course pictures need fetching, starts the downloads together and follows them to
 * the end. Creation lays out the indicator and percentage, fills jobs_ from the catalogue and
 * starts the jobs. Each ended job comes back through jobEnded, which compares finished_ with the
 * size of jobs_ to find the last one. Both that path and an empty job list end in the return
 * timer, and leaving the scene cancels whatever is still pending.
 */
#include "appdata/main/course_material/download.hpp"

#include "appdata/common/helper.hpp"
#include "appdata/main/course_material/catalogue.hpp"
#include "appdata/main/course_material/course_scene_parts.hpp"

namespace oxyra::appdata::course_material {

namespace {
/// A sentence under the percentage, a little smaller than it.
constexpr float kStoredTextSize = 16;
}  // namespace

void DownloadScene::create(const Params&) {
    Display& d = rt().display;
    const auto& g = ctx.globals;
    helper::addBg(ctx, view(), 255);
    indicator_ = newLoadingIndicator(ctx, view());
    turnEachFrame(lifetime(), indicator_).detach();  // ends with the scene
    const auto& fonts = ctx.app.fonts;
    percentage_ = d.newText(&view(), {"0%", fonts.imagoMed, fonts.sizes.title, 0, TextAlign::Center},
                            ctx.app.colours.black.color());
    percentage_->anchorY = 0;
    // The text hangs from its top edge, 15 below the indicator: a picture 69 high puts it 49.5
    // below the centre.
    percentage_->x = g.halfW, percentage_->y = g.halfH + indicator_->height() / 2 + 15;
    buildJobList();
    startJobs();
}

BarState DownloadScene::bar() const { return {.backTarget = etc::config::AppConfig::Scenes::courseMaterial}; }

void DownloadScene::buildJobList() {
    const Catalogue catalogue = loadCatalogue(ctx);
    const std::string folder = imageFolder(ctx.globals.DEVICE);
    for (const auto* list : {&catalogue.mainMenu, &catalogue.bloodGas})
        for (const CatalogueEntry& entry : *list)
            for (const PageImage& image : entry.imagesFor(folder)) {
                const auto name = pageImageName(ctx, image.img, folder);
                if (!name) continue;  // not a course image path: nothing to fetch
                ++pictures_;
                // This check must come before variantMissing. It removes damaged files and answers
                // false for a damaged variant, so the branch below only meets an image whose
                // variant is absent or whole.
                if (isPresent(ctx, *name, folder)) {
                    ctx.log("Skipping download of : " + *name);
                    // Its sharper file failed once: this is the time to get it.
                    if (variantMissing(ctx, *name, folder)) {
                        ctx.log("Getting file from CDN: " + variantName(*name, folder));
                        jobs_.push_back(variantJob(ctx, *name, folder));
                    }
                    continue;
                }
                ctx.log("Getting file from CDN: " + *name);
                // A missing image adds two jobs, so the percentage counts files, not pictures: 3
                // missing images make 6 jobs.
                for (auto& job : fetchSet(ctx, *name, folder)) jobs_.push_back(std::move(job));
            }
}

void DownloadScene::startJobs() {
    // With no jobs jobEnded would never be called, so the visit is finished here.
    if (jobs_.empty()) {
        percentage_->setText("100%");
        ctx.log("Nothing to download!");
        showStored();
        startReturnTimer();
        return;
    }
    startDownloads(ctx, lifetime(), jobs_, [this](const net::DownloadResult& r) { jobEnded(r); });
}

void DownloadScene::jobEnded(const net::DownloadResult& result) {
    // Failures count too; otherwise the total would never be reached and the scene would not
    // return by itself.
    ++finished_;
    if (result.isError) {
        ctx.log("Network error - download failed");
        ctx.log("Download failed: " + result.url + ": " + result.error);
        // The flag limits the alerts to one and also remembers the failure, which keeps the
        // closing sentence from being shown.
        if (!alertShown_) {
            alertShown_ = true;
            lifetime().alert({.title = helper::L(ctx, "Network Error"),
                              .message = helper::L(ctx, "There was an issue downloading one or more images"),
                              .buttons = {helper::L(ctx, "Okay")}});
        }
    } else {
        // Whole-number division rounds down: 1 of 3 jobs shows 33%, 2 of 3 shows 66%. A failed job
        // leaves the text as it was until the next success.
        percentage_->setText(std::to_string(100 * finished_ / jobs_.size()) + "%");
    }
    if (finished_ == jobs_.size()) {
        ctx.log("Done!");
        if (!alertShown_) showStored();
        startReturnTimer();
    }
}

void DownloadScene::showStored() {
    std::string text = helper::L(ctx, "The course is stored on this device: X pictures.");
    // The first capital X of the translated sentence gives way to the count; a translation without
    // one is shown unchanged.
    if (const auto at = text.find('X'); at != std::string::npos) text.replace(at, 1, std::to_string(pictures_));
    const auto& g = ctx.globals;
    const auto& fonts = ctx.app.fonts;
    // Wrapped inside the margins, so that a long language stays on screen.
    stored_ = rt().display.newText(&view(), {text, fonts.imagoMed, kStoredTextSize, g.W - 40, TextAlign::Center},
                                   ctx.app.colours.black.color());
    stored_->anchorY = 0;
    stored_->x = g.halfW, stored_->y = percentage_->y + percentage_->height() + 20;
    // Nothing is left to wait for.
    indicator_->isVisible = false;
    ctx.log(text);
}

void DownloadScene::startReturnTimer() {
    returnTimer_ = after(kReturnDelayMs, [this] { goToCourseMenu(ctx); });
}

void DownloadScene::onExiting() {
    // Both are stopped so that no late result or timer acts on a scene the user has left.
    cancelDownloads(ctx, jobs_);
    returnTimer_.cancel();
}

}  // namespace oxyra::appdata::course_material
