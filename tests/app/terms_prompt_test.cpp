// The terms-of-use prompt of the main menu: shown on the first launch of an
// installation only, its texts in every language, and "View Terms".
#include <gtest/gtest.h>

#include "support/course_app.hpp"

namespace oxyra::testing {
namespace {

using namespace course;

const std::vector<std::string> kButtons = {"Continue", "View Terms"};

TEST(TermsPrompt, FirstLaunchOnly) {
    TempDir docs;
    {
        AppHarness app(kIphone5, &docs.path(), nullptr, Terms::AsFound);
        app->start();
        // Written as the prompt is shown, before any answer.
        EXPECT_EQ(*files::readJson(docs / "terms.json"), nlohmann::json({{"viewed", true}}));
        const AlertOptions* alert = app->rt().alerts.current();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "Terms of Use");
        EXPECT_EQ(alert->message, "By continuing to use this App you agree to Vandra's Terms of Use");
        EXPECT_EQ(alert->buttons, kButtons);
        EXPECT_EQ(app->rt().scenes.find(kMainMenu)->view().children().size(), 11u);  // the rows are built
        ASSERT_TRUE(app->pressAlert("Continue"));
        app->advance(1000);
        EXPECT_EQ(app->scene(), kMainMenu);
        EXPECT_TRUE(app->tapText("Practice"));  // the menu is ready
    }
    AppHarness again(kIphone5, &docs.path(), nullptr, Terms::AsFound);
    again->start();
    again->advance(1000);
    EXPECT_FALSE(again->rt().alerts.isOpen());
}

TEST(TermsPrompt, SameTextsInEveryLanguageAndShownAgainWhenTheFileGivesNoValue) {
    struct Case {
        const char* language;
        const char* terms;  // what terms.json holds before the start; null: none
    };
    for (const Case& c : {Case{"german", nullptr}, Case{"japanese", nullptr}, Case{"english", "{not json"},
                          Case{"english", "null"}}) {
        SCOPED_TRACE(std::string(c.language) + " " + (c.terms ? c.terms : "(none)"));
        TempDir docs;
        files::writeJson(docs / "settings.json", {{"language", c.language}});
        if (c.terms) files::writeWhole(docs / "terms.json", c.terms);
        AppHarness app(kIphone5, &docs.path(), nullptr, Terms::AsFound);
        app->start();
        const AlertOptions* alert = app->rt().alerts.current();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "Terms of Use");
        EXPECT_EQ(alert->buttons, kButtons);
        EXPECT_EQ(*files::readJson(docs / "terms.json"), nlohmann::json({{"viewed", true}}));
    }
}

TEST(TermsPrompt, ViewTermsOpensTheLastPageAndBackReturnsToTheMenuAsItWas) {
    CourseApp app(kIphone5, Terms::AsFound);
    ASSERT_TRUE(app.app->pressAlert("View Terms"));
    app.app->advance(600);
    ASSERT_EQ(app.app->scene(), kContentScene);
    EXPECT_TRUE(app.app.logged("Creating content: Terms of Use"));
    EXPECT_EQ(app.shownPage().size(), 3u);  // fetched from the content server, then shown
    auto& scenes = app.app->rt().scenes;
    const Scene* menu = scenes.find(kMainMenu);
    ASSERT_NE(menu, nullptr);  // the viewer keeps the main menu alive
    EXPECT_EQ(app.app.ctx().globals.navigationBar->backTarget(), kMainMenu);
    app.back();
    app.app->frame();
    EXPECT_TRUE(app.app->showsText("Play"));  // no entry animation: the rows are there at once
    app.app->advance(600);
    EXPECT_EQ(app.app->scene(), kMainMenu);
    EXPECT_EQ(scenes.find(kMainMenu), menu);  // entered again, not rebuilt
    EXPECT_EQ(scenes.find(kContentScene), nullptr);
    EXPECT_FALSE(app.app->rt().alerts.isOpen());
    EXPECT_TRUE(app.app->tapText("Practice"));  // its entries stayed enabled
}

TEST(TermsPrompt, ViewTermsInTheSavedLanguageAndANetworkErrorLeadsToTheCourseMenu) {
    course::Resources resources({{"german", catalogue("german")}});
    TempDir docs;
    files::writeJson(docs / "settings.json", {{"language", "german"}});
    AppHarness app(kIphone5, &docs.path(), &resources.path(), Terms::AsFound);
    app->start();
    app.ctx().app.cdn.baseUrl = "http://127.0.0.1:1/apps/oxyra/";  // nothing listens there
    ASSERT_TRUE(app->pressAlert("View Terms"));
    app->advance(600);
    EXPECT_TRUE(app.logged("Creating content: Nutzungsbedingungen"));
    EXPECT_TRUE(
        app.logged("Getting file from CDN: course-material/iphone/german/terms_of_use/termsofuse1.png"));
    ASSERT_TRUE(app->rt().alerts.isOpen());
    EXPECT_EQ(app->rt().alerts.current()->title, "Netzwerkfehler");
    while (app->rt().alerts.isOpen()) app->pressAlert("OK");
    app->advance(600);
    EXPECT_EQ(app->scene(), kCourseMenu);
}

}  // namespace
}  // namespace oxyra::testing
