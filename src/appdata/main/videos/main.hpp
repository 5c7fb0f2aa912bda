#pragma once
// The videos, "appdata.main.videos.main": three thumbnail buttons, each with
// its number and caption written on it in the user's language. A tap opens
// the video outside the app (the watch page of the video site, or for Chinese
// the video's own page); a video whose address is not set says so in an alert.
// The entries and addresses come from the data module "etc.config.videos".
#include <memory>
#include <vector>

#include "appdata/common/app_scene.hpp"
#include "appdata/main/videos/video_list.hpp"
#include "platform/display/text.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::appdata::videos {

class VideosScene : public AppScene {
public:
    explicit VideosScene(AppContext& context) : AppScene(context, etc::config::AppConfig::Scenes::videos) {}

    void create(const Params&) override;
    void destroyed() override;

protected:
    [[nodiscard]] BarState bar() const override;
    void onExiting() override;

private:
    void open(const VideoEntry& entry);
    void addCaption(const VideoEntry& entry, float left, float bottom, float width);

    VideoList list_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<Text>> captions_;
};

}  // namespace oxyra::appdata::videos
