#pragma once
// The Progress view of the scoreboard, "appdata.main.progress.main": the
// chart of every game's score in history.json over time, and under it the
// topics with their share of right answers over the last ten games, weakest
// first. The scoreboard offers it only once there is a game to show.
#include <string>
#include <vector>

#include "appdata/common/app_scene.hpp"
#include "appdata/common/history.hpp"

namespace oxyra::appdata::progress {

class ProgressScene : public AppScene {
public:
    explicit ProgressScene(AppContext& context)
        : AppScene(context, etc::config::AppConfig::Scenes::progress) {}

    void create(const Params&) override;

    /// The games drawn, oldest first, and the topics listed, top to bottom.
    [[nodiscard]] std::size_t games() const { return games_; }
    [[nodiscard]] const std::vector<history::TopicShare>& topics() const { return topics_; }

protected:
    [[nodiscard]] BarState bar() const override;
    void onExiting() override;

private:
    void buildTopic(const history::TopicShare& t, float top, float rowH);

    std::size_t games_ = 0;
    std::vector<history::TopicShare> topics_;
};

/// The translation key of a topic's display name ("appdata.topic." + topic).
std::string topicKey(const std::string& topic);

}  // namespace oxyra::appdata::progress
