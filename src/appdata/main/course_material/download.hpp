#pragma once
// The bulk download, "appdata.main.course_material.download": fetches every
// page image of the current language and image folder that is not yet in the
// documents folder (each with its resolution variant), all at once, showing a
// turning indicator and the percentage of jobs ended. Two seconds after the
// last job has ended it returns to the course-material main menu by itself.
// A failed job counts as ended; the first failure of a visit shows one alert.
// A visit without a failure ends by saying that the course is stored, and how
// many pictures it has. An image that is here without its resolution variant
// has the variant fetched.
//
// Reached by the bar's download button from either course menu; it only
// records itself under lastScene, so that menu stays alive. Leaving cancels
// the running downloads and the pending return.
#include <memory>
#include <string>
#include <vector>

#include "appdata/common/app_scene.hpp"
#include "appdata/main/course_material/page_images.hpp"

namespace oxyra::appdata::course_material {

class DownloadScene : public AppScene {
public:
    explicit DownloadScene(AppContext& context)
        : AppScene(context, etc::config::AppConfig::Scenes::cmDownload) {}

    void create(const Params&) override;

    /// Wait between the last job's end and the return to the course menu.
    static constexpr double kReturnDelayMs = 2000;

protected:
    [[nodiscard]] BarState bar() const override;
    [[nodiscard]] LastSceneRule lastSceneRule() const override { return LastSceneRule::RecordOnly; }
    void onExiting() override;

private:
    void buildJobList();
    void startJobs();
    void jobEnded(const net::DownloadResult& result);
    void startReturnTimer();
    void showStored();

    std::vector<DownloadJob> jobs_;
    std::size_t finished_ = 0;
    bool alertShown_ = false;
    Handle returnTimer_;
    std::shared_ptr<Text> percentage_;
    std::shared_ptr<Image> indicator_;
    std::shared_ptr<Text> stored_;  // "The course is stored ...", once all went well
    std::size_t pictures_ = 0;      // the course's page images in this folder
};

}  // namespace oxyra::appdata::course_material
