// Every picture the built scenes draw exists in the manifest and in the built
// resource tree, on every device class: no placeholder anywhere.
#include <gtest/gtest.h>

#include <set>

#include "appdata/common/header.hpp"
#include "support/app_harness.hpp"
#include "support/manifest.hpp"

namespace oxyra::testing {
namespace {

TEST(Pictures, ScenesDrawOnlyBuiltPictures) {
    OXYRA_LOAD_BUILT_ART(manifest, manifestPaths());
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        AppHarness app(d);
        app->start();
        const std::string cls = app.ctx().globals.DEVICE;
        SCOPED_TRACE(cls);
        // The menu, the language settings, and back.
        app->advance(2500);
        app->dump();
        auto& bar = *app.ctx().globals.navigationBar;
        app->tapNode(*bar.settingsButton());
        app->advance(600);
        app->dump();
        app->tapNode(*bar.backButton());
        app->advance(600);
        app->dump();
        // The results of a round, of a practice run and of the last round, the
        // overall results and the scoreboard, as the game reaches them.
        auto& gs = app.ctx().gamestate;
        gs.set("score_1", 3), gs.set("minigame_1", 1.5), gs.set("time_1_total", 60);
        gs.set("score_2", 3), gs.set("minigame_2", 0.5), gs.set("time_2_total", 60);
        gs.set("minigame_3", 1);
        const std::pair<int, bool> results[] = {{1, false}, {1, true}, {2, true}, {3, true}, {3, false}};
        for (auto [round, practice] : results) {
            gs.set("currRound", round);
            ASSERT_TRUE(app->rt().scenes.gotoScene("appdata.main.results.main",
                                                   {Slide::Left, 500, {{"practiceMode", practice}}}));
            app->advance(1100);
            app->dump();
            // A scene on screen is not entered again: home between two results.
            app->rt().scenes.gotoScene("appdata.menus.main_menu", {Slide::Left, 500});
            app->advance(600);
        }
        for (const char* id : {"appdata.main.results.overall", "appdata.main.scoreboard.main"}) {
            ASSERT_TRUE(app->rt().scenes.gotoScene(id, {Slide::Left, 500}));
            app->advance(600);
            app->dump();
        }
        // A round's announcement, its first question, and the maze once started.
        gs.set("currRound", 1);
        ASSERT_TRUE(app->rt().scenes.gotoScene("appdata.main.questions.interim", {Slide::Left, 500}));
        app->advance(600);
        app->dump();
        app->advance(2000);
        ASSERT_EQ(app->scene(), "appdata.main.questions.main");
        app->dump();
        ASSERT_TRUE(app->rt().scenes.gotoScene("appdata.main.minigames.maze", {Slide::Left, 500}));
        app->advance(600);
        app->dump();
        ASSERT_TRUE(app->tapText("Start"));
        app->advance(100);
        app->dump();
        EXPECT_TRUE(app->canvas().missingImages().empty())
            << "placeholder for " << *app->canvas().missingImages().begin();
        ASSERT_FALSE(app->canvas().requestedImages().empty());
        for (const auto& p : app->canvas().requestedImages())
            EXPECT_TRUE(manifest.at(cls).count(p)) << p << " is not in the manifest for " << cls;
    }
}

}  // namespace
}  // namespace oxyra::testing
