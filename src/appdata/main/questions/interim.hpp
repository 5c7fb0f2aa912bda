#pragma once
// The round interim, "appdata.main.questions.interim": announces the next
// question round or mini-game of a game for two seconds (counted from its
// creation, so the slide-in is part of them), then moves on by itself. There
// is no way out of it.
#include "appdata/common/app_scene.hpp"

namespace oxyra::appdata::questions {

class Interim : public AppScene {
public:
    explicit Interim(AppContext& context)
        : AppScene(context, etc::config::AppConfig::Scenes::questionInterim) {}

    void create(const Params& params) override;

    /// The announcement text: the translation of "ROUND_X" or "MINIGAME_X"
    /// with every capital X replaced by the round number.
    static std::string announcement(const AppContext& ctx, bool minigame, int round);

protected:
    [[nodiscard]] BarState bar() const override { return {.title = text_}; }
    void onExiting() override;

private:
    void buildBand(int round);
    void leave();

    bool minigame_ = false;
    int round_ = 1;
    std::string text_;
};

}  // namespace oxyra::appdata::questions
