// The two course menus, driven like a user would: what they list and how,
// the bar while they are on screen, the selection guard, and which scenes
// stay alive as the user moves between the menus and the pages.
#include <gtest/gtest.h>

#include "appdata/common/events.hpp"
#include "appdata/main/course_material/main.hpp"
#include "support/course_app.hpp"

namespace oxyra::testing {
namespace {

using namespace course;

std::vector<std::string> rowTexts(CourseApp& app, const std::string& sceneId) {
    std::vector<std::string> out;
    Scene* s = app.app->rt().scenes.find(sceneId);
    if (!s) return out;
    walk(s->view(), [&](const NodePtr& n) {
        if (n->kind() == NodeKind::Text) out.push_back(static_cast<const Text&>(*n).text());
    });
    return out;
}

TEST(CourseMenus, TheMainListWithTheTermsRowInGreen) {
    CourseApp app;
    app.openCourseMenu();
    const auto rows = rowTexts(app, kCourseMenu);
    ASSERT_EQ(rows.size(), 12u);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], mainPages()[i].label);
    const auto& black = app.app.ctx().app.colours.black;
    const auto terms = std::static_pointer_cast<Text>(app.app->findText("Terms of Use"));
    EXPECT_FLOAT_EQ(terms->color.r, 0.09803921568627451f);
    EXPECT_FLOAT_EQ(terms->color.g, 0.615686274509804f);
    EXPECT_FLOAT_EQ(terms->color.b, 0.4196078431372549f);
    for (const char* label : {"Introduction", "Summary", "Blood Gas Parameters"}) {
        const auto t = std::static_pointer_cast<Text>(app.app->findText(label));
        EXPECT_FLOAT_EQ(t->color.r, static_cast<float>(black.R)) << label;
        EXPECT_FLOAT_EQ(t->style().size, 20) << label;
    }
    // A label that wraps at the screen's edge gets a row tall enough for it.
    std::shared_ptr<TableView> table;
    walk(app.app->rt().scenes.find(kCourseMenu)->view(), [&](const NodePtr& n) {
        if (auto t = std::dynamic_pointer_cast<TableView>(n)) table = t;
    });
    ASSERT_TRUE(table);
    const auto transport = app.app->findText("Sample Treatment and Transport");
    EXPECT_GT(static_cast<const Text&>(*transport).lineCount(), 1);
    EXPECT_LE(transport->contentBounds().xMax, app.app.ctx().globals.W);
    EXPECT_GE(table->row(8)->height, transport->height() + 12);
    EXPECT_FLOAT_EQ(table->row(7)->height, 40);
    auto& bar = *app.app.ctx().globals.navigationBar;
    EXPECT_EQ(bar.title()->text(), "Course Material");
    EXPECT_TRUE(bar.downloadButton()->isVisible && bar.downloadButton()->isEnabled());
    EXPECT_FALSE(bar.settingsButton()->isEnabled());
    EXPECT_EQ(bar.backTarget(), kMainMenu);
    app.back();
    app.app->advance(600);
    EXPECT_EQ(app.app->scene(), kMainMenu);
    EXPECT_TRUE(app.app->showsText("Play"));  // no entry animation on the way back
    EXPECT_FALSE(bar.downloadButton()->isEnabled());
}

TEST(CourseMenus, TitleSizeByLanguage) {
    struct Case {
        const char *language, *title;
        float size;
    };
    // French asks for 18 and is drawn at 17, the size at which it fits between the buttons.
    for (const Case& c : {Case{"english", "Course Material", 20}, Case{"french", "Supports de cours", 17},
                          Case{"italian", "Materiale del corso", 16}, Case{"german", "Kursmaterial", 20}}) {
        TempDir docs;
        files::writeJson(docs / "settings.json", {{"language", c.language}});
        CourseApp app(kIphone5, Terms::Seen, &docs.path());
        ASSERT_TRUE(app.app->rt().scenes.gotoScene(kCourseMenu, {}));
        app.app->advance(600);
        const auto& title = *app.app.ctx().globals.navigationBar->title();
        EXPECT_EQ(title.text(), c.title) << c.language;
        EXPECT_FLOAT_EQ(title.style().size, c.size) << c.language;
        EXPECT_FLOAT_EQ(appdata::course_material::CourseMaterialMenu::titleSize(app.app.ctx()),
                        std::string(c.language) == "french" ? 18 : c.size);
    }
}

TEST(CourseMenus, TheBloodGasListIsTitledByItsRowAndShowsFormulasAsThePagesDo) {
    struct Case {
        const char *language, *title;
    };
    for (const Case& c : {Case{"english", "Blood Gas Parameters"}, Case{"german", "Blutgasparameter"},
                          Case{"japanese", "血液ガス項目"}}) {
        SCOPED_TRACE(c.language);
        TempDir docs;
        files::writeJson(docs / "settings.json", {{"language", c.language}});
        std::map<std::string, nlohmann::json> catalogues = {{c.language, catalogue(c.language)}};
        CourseApp app(kIphone5, Terms::Seen, &docs.path(), catalogues);
        ASSERT_TRUE(app.app->rt().scenes.gotoScene(kCourseMenu, {}));
        app.app->advance(600);
        app.tapRow(c.title);
        app.app->advance(600);
        ASSERT_EQ(app.app->scene(), kBloodGasScene);
        EXPECT_EQ(app.app.ctx().globals.navigationBar->title()->text(), c.title);
        const auto rows = rowTexts(app, kBloodGasScene);
        ASSERT_EQ(rows.size(), 23u);
        const std::vector<std::string> formulas(rows.begin() + 1, rows.begin() + 9);
        EXPECT_EQ(formulas, (std::vector<std::string>{"pH", "H⁺", "pO₂", "pCO₂", "Na⁺", "K⁺", "Cl⁻", "Ca²⁺"}));
        EXPECT_EQ(rows[12], "sO₂%");
        EXPECT_EQ(rows[13], "O₂Hb");
        EXPECT_EQ(rows[20], "HCO₃⁻");
        EXPECT_EQ(rows[11], "ctHb");  // no sub- or superscript: as it is
        // The row opens its page, whose label stays the key.
        app.tapRow("Ca²⁺");
        app.app->advance(600);
        EXPECT_TRUE(app.app.logged("Creating content: Ca++"));
    }
}

TEST(CourseMenus, OnlyTheFirstSelectionCounts) {
    CourseApp app;
    for (const char* page : {"collectiondevices.png", "samplesite.png"})
        app.store(std::string("course-material/iphone/english/") + page);  // one page build each
    app.openCourseMenu();
    auto& events = app.app->rt().events;
    // A row's tap and then its release, and a second row right after.
    events.dispatch(appdata::events::rowSelected, {2});
    events.dispatch(appdata::events::rowSelected, {2});
    events.dispatch(appdata::events::rowSelected, {4});
    app.app->advance(600);
    EXPECT_EQ(app.app->scene(), kContentScene);
    EXPECT_EQ(app.app.countLogged("Creating content: Collection Devices"), 1u);
    EXPECT_FALSE(app.app.logged("Creating content: Sample Site"));
    // Back in the menu, the guard is clear again; rows that do not exist are ignored.
    app.back();
    app.app->advance(600);
    events.dispatch(appdata::events::rowSelected, {0});
    events.dispatch(appdata::events::rowSelected, {13});
    events.dispatch(appdata::events::rowSelected, {4});
    app.app->advance(600);
    EXPECT_TRUE(app.app.logged("Creating content: Sample Site"));
}

TEST(CourseMenus, MovingBetweenTheMenusAndThePages) {
    CourseApp app;
    app.openCourseMenu();
    auto& scenes = app.app->rt().scenes;
    app.tapRow("Blood Gas Parameters");
    app.app->advance(600);
    ASSERT_EQ(app.app->scene(), kBloodGasScene);
    auto& bar = *app.app.ctx().globals.navigationBar;
    EXPECT_EQ(bar.title()->text(), "Blood Gas Parameters");  // the label of the row that opened it
    EXPECT_EQ(bar.backTarget(), kCourseMenu);
    EXPECT_TRUE(bar.downloadButton()->isEnabled());
    EXPECT_NE(scenes.find(kCourseMenu), nullptr);  // the blood-gas menu keeps it
    EXPECT_EQ(rowTexts(app, kBloodGasScene).size(), 23u);
    // A page opened here returns here, and the blood-gas menu then removes it.
    app.tapRow("pH");
    app.app->advance(600);
    ASSERT_EQ(app.app->scene(), kContentScene);
    EXPECT_EQ(bar.backTarget(), kBloodGasScene);
    EXPECT_FALSE(bar.downloadButton()->isEnabled());
    const Scene* bloodGas = scenes.find(kBloodGasScene);
    app.back();
    app.app->advance(600);
    EXPECT_EQ(app.app->scene(), kBloodGasScene);
    EXPECT_EQ(scenes.find(kBloodGasScene), bloodGas);  // returned to as it was
    EXPECT_EQ(scenes.find(kContentScene), nullptr);
    EXPECT_NE(scenes.find(kCourseMenu), nullptr);
    // Back from the blood-gas menu: the course-material main menu removes it.
    app.back();
    app.app->advance(600);
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    EXPECT_EQ(scenes.find(kBloodGasScene), nullptr);
    EXPECT_TRUE(app.app.logged("Destroying table view"));
}

TEST(CourseMenus, WithoutACatalogueTheMenuIsEmpty) {
    course::Resources resources({});
    AppHarness app(kIphone5, nullptr, &resources.path());
    app->start();
    app->advance(1000);
    ASSERT_TRUE(app->tapText("Course Material"));
    app->advance(600);
    EXPECT_EQ(app->scene(), kCourseMenu);
    EXPECT_TRUE(app.logged("Module etc.config.course_material.english could not be loaded"));
    app->tap(100, 70);  // where the first row would be
    app->advance(600);
    EXPECT_EQ(app->scene(), kCourseMenu);
}

}  // namespace
}  // namespace oxyra::testing
