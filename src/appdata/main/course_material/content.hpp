#pragma once
// The page viewer, "appdata.main.course_material.content": one catalogue
// entry's page images stacked in a vertical scroll view under the bar.
//
// Parameters: `content` (the catalogue entry) and `previousScene` (where back
// leads); without both nothing is built. Page images are always shown from
// the documents folder. A page build shows the page when every image is
// there; otherwise it starts a download pass of the missing ones (each with
// its resolution variant), and the pass, once all its jobs have ended, runs
// the page build again; at most four passes a visit. The first job of a pass
// that fails shows one "Network Error" alert with the reason in the user's
// words, and closing it leads to the course-material main menu. An image that
// is here without its resolution variant is shown at once, and the variant is
// fetched in the background, unseen and unalerted, for the next visit.
//
// The viewer only records itself under lastScene: the scene that opened it
// stays alive and is returned to as it was. Leaving cancels the current
// pass's downloads; images that arrived stay.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "appdata/common/app_scene.hpp"
#include "appdata/main/course_material/catalogue.hpp"
#include "appdata/main/course_material/page_images.hpp"
#include "platform/widgets/scroll_view.hpp"

namespace oxyra::appdata::course_material {

class ContentScene : public AppScene {
public:
    explicit ContentScene(AppContext& context)
        : AppScene(context, etc::config::AppConfig::Scenes::courseContent) {}

    void create(const Params& params) override;

    /// Download passes a visit starts at most: images still missing after the
    /// last one leave the page unshown (a server that never serves them must
    /// not keep the app downloading for ever).
    static constexpr int kMostPasses = 4;

protected:
    [[nodiscard]] BarState bar() const override;
    [[nodiscard]] LastSceneRule lastSceneRule() const override { return LastSceneRule::RecordOnly; }
    void onExiting() override;

private:
    void buildPage();
    void layOut();
    void startPass();
    void fetchInBackground(std::vector<DownloadJob> variants);
    void jobEnded(const net::DownloadResult& result);
    void leaveToCourseMenu();

    std::optional<CatalogueEntry> entry_;
    std::string previousScene_;
    std::string folder_;
    GroupPtr pageLayer_;  // behind the white band and the indicator
    std::shared_ptr<Image> indicator_;
    Handle turning_;
    std::shared_ptr<ScrollView> scrollView_;
    float offset_ = 0;  // top of the next image in the stack
    int passCount_ = 0;
    std::vector<DownloadJob> jobs_;  // the current pass
    std::size_t finished_ = 0;
    bool alertShown_ = false;                  // for the current pass
    std::vector<DownloadJob> backgroundJobs_;  // missing variants of present images
    std::set<std::string> askedVariants_;      // images whose variant this visit has asked for
    bool leaving_ = false;  // a failure alert's close has sent the user away
};

}  // namespace oxyra::appdata::course_material
