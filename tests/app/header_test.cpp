// The navigation bar's title keeps clear of its buttons: every title a scene
// sets, in every language, on each device class, is drawn on one line between
// the back button and the corner button, smaller and then cut when it must.
#include <gtest/gtest.h>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/questions/interim.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

const char* const kLanguages[] = {"english",    "german",  "french",   "dutch",  "italian",
                                  "portuguese", "spanish", "japanese", "chinese"};

/// Every title the scenes give the bar, translated for the language set.
std::vector<std::string> sceneTitles(appdata::AppContext& ctx) {
    const auto& t = ctx.app.titles;
    std::vector<std::string> titles = {t.mainMenu,      t.practice,       t.scoreboard,   t.videos,
                                       t.courseMaterial, t.resultsOverall, t.certificate,  t.sampleTaking,
                                       t.sampleMixing,  t.hospitalMaze,   t.settings,     "Practice Results",
                                       "Blood Gas Parameters"};
    for (auto& title : titles) title = appdata::helper::L(ctx, title);
    std::string results = appdata::helper::L(ctx, "ROUND_X_RESULTS");
    results.replace(results.find('X'), 1, "3");
    titles.push_back(results);
    titles.push_back(appdata::questions::Interim::announcement(ctx, false, 3));
    titles.push_back(appdata::questions::Interim::announcement(ctx, true, 3));
    titles.push_back(appdata::helper::L(ctx, "Question") + " 10/10");
    return titles;
}

TEST(NavigationBar, EveryTitleFitsBetweenTheButtonsInEveryLanguageOnEveryDevice) {
    for (const Device& device : {kIphone, kIphone5, kIpad}) {
        AppHarness app(device);
        app->start();
        app->advance(1000);
        auto& ctx = app.ctx();
        auto& bar = *ctx.globals.navigationBar;
        const auto engine = app->rt().display.textEngine();
        const auto& back = *bar.backButton();
        const auto& corner = *bar.downloadButton();
        const float backRight = back.x + back.width() / 2;
        const float cornerLeft = corner.x - corner.width() / 2;
        ASSERT_FLOAT_EQ(corner.x, bar.settingsButton()->x);  // both corner buttons stand in one place
        for (const char* language : kLanguages) {
            ctx.globals.LANGUAGE = language;
            for (const std::string& title : sceneTitles(ctx)) {
                SCOPED_TRACE(device.model + std::to_string(device.height) + " " + language + ": " + title);
                bar.setTitle(title);
                const Text& shown = *bar.title();
                const float inked =
                    engine->measure({.text = shown.text(), .font = shown.style().font, .size = shown.style().size})
                        .width;
                EXPECT_EQ(shown.lineCount(), 1);
                EXPECT_GE(shown.x - inked / 2, backRight) << "touches the back button";
                EXPECT_LE(shown.x + inked / 2, cornerLeft) << "touches the corner button";
                // Only what is too wide is made smaller, and nothing that fits is cut.
                if (shown.style().size == 20) {
                    EXPECT_EQ(shown.text(), title);
                }
            }
        }
    }
}

TEST(NavigationBar, ATitleTooWideEvenWhenSmallIsCutWithAnEllipsis) {
    AppHarness app;
    app->start();
    app->advance(1000);
    auto& bar = *app.ctx().globals.navigationBar;
    bar.setTitle("Sample Treatment and Transport before the Immediate Pre-Analysis");
    EXPECT_FLOAT_EQ(bar.title()->style().size, 13);
    EXPECT_TRUE(bar.title()->text().starts_with("Sample Treatment")) << bar.title()->text();
    EXPECT_TRUE(bar.title()->text().ends_with("...")) << bar.title()->text();
    // A short title keeps the size it was given.
    bar.setTitle("Videos", 18);
    EXPECT_EQ(bar.title()->text(), "Videos");
    EXPECT_FLOAT_EQ(bar.title()->style().size, 18);
}

}  // namespace
}  // namespace oxyra::testing
