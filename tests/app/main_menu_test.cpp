// The main menu and the language settings, driven like a user would.
#include <gtest/gtest.h>

#include <stdexcept>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/menus/main_menu.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

/// A scene that stands for the ones not built yet; counts how often it is built.
struct StandIn : Scene {
    // The counter belongs to the test and is held by reference: the scene itself is handed over to
    // the scene manager, and the test reads the count from its own variable.
    explicit StandIn(int& counter) : builds(counter) {}
    void create(const Params&) override { ++builds; }
    int& builds;
};

const char* const kLabels[] = {"Play", "Practice", "Scoreboard", "Course Material", "Watch Video"};

// Searches the whole tree below the group and ignores visibility, so an image in a hidden group
// counts too. The footer test needs this, as it looks for the footer before it is shown. The casts
// rest on the kind() checks before them.
std::size_t countImages(const Group& g, const std::string& path) {
    std::size_t n = 0;
    for (const auto& c : g.children()) {
        if (c->kind() == NodeKind::Image && static_cast<const Image&>(*c).path() == path) ++n;
        if (c->kind() == NodeKind::Group) n += countImages(static_cast<const Group&>(*c), path);
    }
    return n;
}

TEST(MainMenu, FirstLaunchEntryIsStaggered) {
    AppHarness app;
    app->start();  // start-up and its first frame (1/60 s)
    auto& bar = *app.ctx().globals.navigationBar;
    EXPECT_LT(bar.group().y, 0);  // the bar slides down from above
    for (int row = 0; row < 5; ++row) {
        // Rows fall due at 150, 300, 450, 600 and 750 ms. The loop below stops one frame short:
        // 150 ms is 9 frames, so it ends after the eighth, where the label must be missing, and
        // the next frame must bring it. The small tolerance keeps rounding from running that ninth
        // frame too early.
        const double due = 150.0 * (row + 1);
        while (app->now() + 1000.0 / 60 < due - 1e-6) app->frame();  // the last frame before it is due
        EXPECT_FALSE(app->showsText(kLabels[row])) << "row " << row + 1 << " at " << app->now();
        app->frame();
        EXPECT_TRUE(app->showsText(kLabels[row])) << "row " << row + 1 << " at " << app->now();
        const auto label = app->findText(kLabels[row]);
        // On its first frame the label is still about a screen's width to the right of its final x
        // of 110.
        EXPECT_GT(label->x, 100 + app.ctx().globals.W);  // and slides in from the right
    }
    EXPECT_FLOAT_EQ(bar.group().y, 0);  // the bar's 500 ms slide is over
    // The last row appeared at 750 ms and slides for another 750.
    app->advance(750);
    EXPECT_FLOAT_EQ(app->findText("Watch Video")->x, 110);  // in place after 750 ms
    // The footer: hidden until 900 ms, then slides up over a second.
    auto& root = app->rt().stage.root();
    ASSERT_EQ(countImages(root, "images/common/logos/vandra-small.png"), 1u);
    // Carries the clock to about 3500 ms, well past the end of the footer's slide at 900 + 1000 =
    // 1900 ms, so the whole entry is over when hasLoaded is checked.
    app->advance(2000);
    EXPECT_TRUE(app.ctx().globals.hasLoaded);
}

TEST(MainMenu, FooterSlidesUpAfter900ms) {
    AppHarness app;
    app->start();
    auto& root = app->rt().stage.root();
    // The footer is found by its content, as the child of the root that holds this logo at some
    // depth. It can be found at once, though it is still hidden.
    auto footer = std::find_if(root.children().begin(), root.children().end(), [](const NodePtr& n) {
        return n->kind() == NodeKind::Group &&
               countImages(static_cast<const Group&>(*n), "images/common/logos/tivex-small.png");
    });
    // Must be fatal, since the iterator is dereferenced from here on.
    ASSERT_NE(footer, root.children().end());
    while (app->now() + 1000.0 / 60 < 900 - 1e-6) app->frame();
    EXPECT_FALSE((*footer)->isVisible);
    // This is the frame that reaches 900 ms, the 54th of 1/60 s. The loop above stops just before
    // it, with the footer still hidden.
    app->frame();
    EXPECT_TRUE((*footer)->isVisible);
    EXPECT_GT((*footer)->y, 100);
    app->advance(1000);
    EXPECT_FLOAT_EQ((*footer)->y, 0);
}

// The browser page starts a new build with --updated: the footer says so
// then, and only then, in the player's language.
TEST(MainMenu, FooterSaysUpdatedOnTheFirstStartOfANewBuild) {
    struct Case {
        bool updated;
        const char* language;
        const char* note;
    };
    for (const Case c : {Case{false, "english", "Updated"}, Case{true, "english", "Updated"},
                         Case{true, "german", "Aktualisiert"}}) {
        TempDir documents;
        files::createFolders(documents.path());
        // Written before the harness is built, because the app takes its language from this file
        // when it starts.
        files::writeJson(documents.path() / "settings.json", {{"language", c.language}});
        const std::filesystem::path docs = documents.path();
        AppHarness app(kIphone5, &docs, nullptr, Terms::Seen, [&c](AppOptions& o) { o.updated = c.updated; });
        app->start();
        // The footer has come to rest at 1900 ms, so the height checked below is its final one and
        // not a point on its way up.
        app->advance(2000);
        const auto note = app->findText(c.note);
        // One check for both directions: the note must be there when the option is set and missing
        // when it is not. The first case looks for the same word as the second and must not find
        // it.
        EXPECT_EQ(note != nullptr, c.updated) << c.language << (c.updated ? ", updated" : "");
        if (note) {
            EXPECT_GT(note->y, app->ctx().globals.H - 40) << "the note sits in the footer";
        }
    }
}

TEST(MainMenu, ScoreboardRowDimmedWithoutScores) {
    {
        AppHarness app;
        app->start();
        app->advance(1000);
        int builds = 0;
        app->rt().scenes.registerScene("appdata.main.scoreboard.main",
                                       [&] { return std::make_unique<StandIn>(builds); });
        EXPECT_FLOAT_EQ(app->findText("Scoreboard")->alpha, 0.4f);
        // The tap succeeds because the label is there to be hit; that nothing comes of it is shown
        // by the count and the scene below.
        ASSERT_TRUE(app->tapText("Scoreboard"));
        const Bounds b = app->findText("Scoreboard")->contentBounds();
        // At x = 40 the tap lands left of the label, which starts at 110, and so reaches the row's
        // button. Button and label can both be tapped, and both have to be dead without scores.
        app->tap(40, (b.yMin + b.yMax) / 2);  // the button itself
        app->advance(600);
        EXPECT_EQ(builds, 0);
        EXPECT_EQ(app->scene(), "appdata.menus.main_menu");
    }
    TempDir docs;
    // One saved score is enough to light the row. The file has to exist before the app starts and
    // builds the menu.
    files::writeJson(docs.path() / "scores.json", nlohmann::json::array({{{"score", 4}, {"time", "01:00"}}}));
    AppHarness app(kIphone5, &docs.path());
    app->start();
    app->advance(1000);
    int builds = 0;
    app->rt().scenes.registerScene("appdata.main.scoreboard.main",
                                   [&] { return std::make_unique<StandIn>(builds); });
    EXPECT_FLOAT_EQ(app->findText("Scoreboard")->alpha, 1.0f);
    ASSERT_TRUE(app->tapText("Scoreboard"));
    app->advance(600);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(app->scene(), "appdata.main.scoreboard.main");
}

/// Taps row n (from 1) of the settings list.
void tapRow(AppHarness& app, int n) {
    // Rows are 40 high and begin under the bar; the extra 20 aims at the middle of a row. With a
    // bar of 44, row 2 is tapped at 44 + 40 + 20 = 104.
    const float barH = app.ctx().globals.navigationBar->height();
    app->tap(100, barH + 40.0f * static_cast<float>(n - 1) + 20);
}

TEST(MainMenu, ScoresFileWithoutAValueLeavesTheScoreboardDimmed) {
    const std::pair<const char*, float> cases[] = {
        {"null", 0.4f},     // JSON, but no value
        {"{broken", 0.4f},  // not JSON
        {"[]", 1.0f},       // an empty list is a value
    };
    for (auto [text, alpha] : cases) {
        TempDir docs;
        files::writeWhole(docs.path() / "scores.json", text);
        AppHarness app(kIphone5, &docs.path());
        app->start();
        app->advance(1000);
        EXPECT_FLOAT_EQ(app->findText("Scoreboard")->alpha, alpha) << text;
        // Ties the look of the row to the store: it is bright exactly when hasData() finds a
        // value, and a file that merely exists is not enough.
        EXPECT_EQ(app.ctx().file_io.hasData("scores.json"), alpha == 1.0f) << text;
    }
}

/// A scene whose building fails.
struct Broken : Scene {
    // The exception must not get out of the scene manager. Its text is expected at the end of the
    // manager's log line.
    void create(const Params&) override { throw std::runtime_error("no pictures"); }
};

TEST(MainMenu, ChoiceThatCannotBeShownLeavesTheMenuUsable) {
    AppHarness app;
    app->start();
    app->advance(1000);
    auto& scenes = app->rt().scenes;
    // "Play" leads to a scene whose factory makes none, "Watch Video" to one whose building throws.
    scenes.registerScene("appdata.main.questions.interim", [] { return std::unique_ptr<Scene>(); });
    // The two failures differ in the log: a factory that returns nothing leaves no reason, a
    // throwing create() adds its message. In both cases the menu logs a line of its own after the
    // manager's.
    scenes.registerScene("appdata.main.videos.main", [] { return std::make_unique<Broken>(); });
    ASSERT_TRUE(app->tapText("Play"));
    EXPECT_TRUE(app.logged("Scene manager: could not build appdata.main.questions.interim"));
    EXPECT_TRUE(app.logged("Main menu: cannot open appdata.main.questions.interim"));
    ASSERT_TRUE(app->tapText("Watch Video"));
    EXPECT_TRUE(app.logged("Scene manager: could not build appdata.main.videos.main: no pictures"));
    EXPECT_TRUE(app.logged("Main menu: cannot open appdata.main.videos.main"));
    // The scene that failed halfway must not stay behind in the manager.
    EXPECT_EQ(scenes.find("appdata.main.videos.main"), nullptr);
    app->advance(600);
    EXPECT_EQ(app->scene(), "appdata.menus.main_menu");
    // Still usable, by button and by label; the scoreboard stays unavailable.
    int practice = 0;
    // A choice normally shuts out further ones, as TwoQuickSelectionsChangeTheSceneOnce shows.
    // After a failed choice that has to be undone, or the menu would stay dead; opening Practice
    // proves that it was.
    scenes.registerScene("appdata.main.practice.main", [&] { return std::make_unique<StandIn>(practice); });
    EXPECT_FLOAT_EQ(app->findText("Scoreboard")->alpha, 0.4f);
    ASSERT_TRUE(app->tapText("Scoreboard"));  // no scores saved: still nothing
    ASSERT_TRUE(app->tapText("Practice"));
    app->advance(600);
    EXPECT_EQ(practice, 1);
    EXPECT_EQ(app->scene(), "appdata.main.practice.main");
}

TEST(MainMenu, NeitherSceneTakesInputWhileTheSlideRuns) {
    AppHarness app;
    app->start();
    app->advance(1000);
    int play = 0;
    app->rt().scenes.registerScene("appdata.main.questions.interim",
                                   [&] { return std::make_unique<StandIn>(play); });
    auto& bar = *app.ctx().globals.navigationBar;
    app->tapNode(*bar.settingsButton());
    // Long enough for the slide to have begun and too short for it to end, so both scenes are on
    // screen.
    app->advance(100);
    ASSERT_TRUE(app->tapText("Play"));  // the leaving menu, still on screen
    const float row2 = bar.height() + 60;
    // The middle of the second settings row, the same height that tapRow(app, 2) works out, but
    // pressed while the slide still runs.
    app->tap(300, row2);  // the coming settings, not entered yet: German
    app->advance(500);
    EXPECT_EQ(app->scene(), "appdata.main.settings.main");
    EXPECT_EQ(play, 0);
    // Play sets the round in the same moment it is tapped, so a missing value shows that its
    // handler did not run at all.
    EXPECT_FALSE(app.ctx().gamestate.has("currRound"));
    EXPECT_FALSE(app.logged("Language set to german"));
    // The counter-check: the same row works once the settings are entered, so the earlier silence
    // came from the slide and not from a tap that missed.
    tapRow(app, 2);  // entered: now it counts
    EXPECT_TRUE(app.logged("Language set to german"));
}

TEST(MainMenu, PressHeldIntoTheSlideIsCancelledNotReleased) {
    AppHarness app;
    app->start();
    app->advance(1000);
    int practice = 0;
    app->rt().scenes.registerScene("appdata.main.practice.main",
                                   [&] { return std::make_unique<StandIn>(practice); });
    const Bounds b = app->findText("Practice")->contentBounds();
    const float y = (b.yMin + b.yMax) / 2;
    auto& stage = app->rt().stage;
    // Only the press is sent here. The release follows after the scene change has begun, at the
    // same spot, where it would otherwise complete a tap on the button.
    stage.touch(TouchPhase::Began, 40, y, 1, app->now());              // one finger holds the Practice button
    app->tapNode(*app.ctx().globals.navigationBar->settingsButton());  // another taps settings
    app->advance(100);
    stage.touch(TouchPhase::Ended, 40, y, 1, app->now());  // and the first lets go during the slide
    app->advance(600);
    // The settings won, and the late release opened nothing.
    EXPECT_EQ(practice, 0);
    EXPECT_EQ(app->scene(), "appdata.main.settings.main");
}

TEST(MainMenu, TwoQuickSelectionsChangeTheSceneOnce) {
    AppHarness app;
    app->start();
    app->advance(1000);
    int practice = 0, course = 0;
    auto& scenes = app->rt().scenes;
    scenes.registerScene("appdata.main.practice.main", [&] { return std::make_unique<StandIn>(practice); });
    scenes.registerScene("appdata.main.course_material.main",
                         [&] { return std::make_unique<StandIn>(course); });
    const Bounds b = app->findText("Practice")->contentBounds();
    // The two taps go through different targets, a button and a label, with no frame between them.
    // The first has to block both kinds for the whole menu and not just its own row.
    app->tap(40, (b.yMin + b.yMax) / 2);           // the button
    ASSERT_TRUE(app->tapText("Course Material"));  // and a label, at once
    app->advance(600);
    EXPECT_EQ(practice, 1);
    EXPECT_EQ(course, 0);
    EXPECT_EQ(app->scene(), "appdata.main.practice.main");
}

TEST(MainMenu, PlaySetsTheRound) {
    AppHarness app;
    app->start();
    app->advance(1000);
    int builds = 0;
    app->rt().scenes.registerScene("appdata.main.questions.interim",
                                   [&] { return std::make_unique<StandIn>(builds); });
    ASSERT_TRUE(app->tapText("Play"));
    // Read right after the tap, before another frame has run: the round has to be set as part of
    // the choice itself, not at the end of the slide.
    EXPECT_EQ(app.ctx().gamestate.get("currRound"), 1);
    app->advance(600);
    EXPECT_EQ(builds, 1);
}

// Expects an app that has been started and shows the menu. The first wait lets the entry get far
// enough, the second outlasts the slide. A failed assertion ends only this helper, and the calling
// test goes on.
void openSettings(AppHarness& app) {
    app->advance(1000);
    auto& bar = *app.ctx().globals.navigationBar;
    ASSERT_TRUE(bar.settingsButton()->isVisible);
    app->tapNode(*bar.settingsButton());
    app->advance(600);
    ASSERT_EQ(app->scene(), "appdata.main.settings.main");
}

TEST(Settings, PickingGermanSavesRebuildsAndPersists) {
    TempDir docs;
    {
        AppHarness app(kIphone5, &docs.path());
        app->start();
        openSettings(app);
        EXPECT_TRUE(app->showsText("English"));
        EXPECT_TRUE(app->showsText("Chinese"));
        EXPECT_EQ(app.ctx().globals.navigationBar->title()->text(), "Language");
        tapRow(app, 2);  // German
        // Sent without a frame in between. The first choice stands, so French must appear neither
        // in the log nor in the saved file.
        tapRow(app, 3);  // a second tap at once changes nothing
        EXPECT_TRUE(app.logged("Language set to german"));
        EXPECT_FALSE(app.logged("Language set to french"));
        // The file is already complete before the slide back begins, so the choice is kept even if
        // the app ends at this point.
        EXPECT_EQ(*files::readJson(docs.path() / "settings.json"), nlohmann::json({{"language", "german"}}));
        EXPECT_EQ(app.ctx().globals.LANGUAGE, "german");
        app->advance(600);
        EXPECT_EQ(app->scene(), "appdata.menus.main_menu");
        // Rebuilt at once (no entry animation), in German, with the title at 16.
        auto& ctx = app.ctx();
        // The expected text comes from the app's own translation, so the test does not depend on
        // the wording.
        const std::string play = appdata::helper::L(ctx, "Play");
        EXPECT_TRUE(app->showsText(play));
        EXPECT_EQ(ctx.globals.navigationBar->title()->style().size, 16);
        // The menu was built a second time; exactly one logo shows that the old footer went with
        // the old menu.
        EXPECT_EQ(countImages(app->rt().stage.root(), "images/common/logos/vandra-small.png"), 1u);
        EXPECT_EQ(app->rt().scenes.find("appdata.main.settings.main"), nullptr);  // removed on entry
    }
    // A second app on the same folder plays the part of a restart. The first one is gone by then,
    // since its block has ended, so the language can only come from the file.
    AppHarness next(kIphone5, &docs.path());
    next->start();
    EXPECT_EQ(next.ctx().globals.LANGUAGE, "german");
    next->advance(1000);
    EXPECT_TRUE(next->showsText(appdata::helper::L(next.ctx(), "Practice")));
}

TEST(Settings, BackButtonChangesNothing) {
    TempDir docs;
    // The additional member is there as a marker: a rewrite that saved only the language would
    // lose it, even though the language itself stayed the same.
    files::writeJson(docs.path() / "settings.json", {{"language", "english"}, {"old", true}});
    AppHarness app(kIphone5, &docs.path());
    app->start();
    openSettings(app);
    auto& bar = *app.ctx().globals.navigationBar;
    ASSERT_TRUE(bar.backButton()->isEnabled());
    app->tapNode(*bar.backButton());
    app->tapNode(*bar.backButton());  // the second press finds it disabled
    app->advance(600);
    EXPECT_EQ(app->scene(), "appdata.menus.main_menu");
    EXPECT_EQ(app.ctx().globals.LANGUAGE, "english");
    EXPECT_EQ(*files::readJson(docs.path() / "settings.json"),
              nlohmann::json({{"language", "english"}, {"old", true}}));
    EXPECT_TRUE(app->showsText("Play"));  // rows at once, no animation
    EXPECT_EQ(bar.title()->style().size, 18);
}

TEST(Settings, SavedLanguageOnStart) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "english"},                            // no file
        {"{broken", "english"},                     // not JSON
        {R"({"other": 1})", "english"},             // no language member
        {R"({"language": "klingon"})", "english"},  // not one of the nine
        {R"({"language": "japanese"})", "japanese"},
    };
    for (const auto& [text, language] : cases) {
        TempDir docs;
        // The case without text writes nothing, so the app starts with no settings file at all.
        if (!text.empty()) files::writeWhole(docs.path() / "settings.json", text);
        AppHarness app(kIphone, &docs.path());
        app->start();
        // Whatever is wrong with the file, the app starts in English; only a known language is
        // taken over.
        EXPECT_EQ(app.ctx().globals.LANGUAGE, language) << text;
    }
}

TEST(MainMenu, TitleSizeFollowsTheLanguage) {
    AppHarness app;
    // The app is not started here: titleSize() goes by the language in the context, which the loop
    // sets directly. The list covers all nine languages.
    auto& ctx = app.ctx();
    const std::pair<const char*, float> cases[] = {{"german", 16},     {"french", 16},  {"italian", 16},
                                                   {"portuguese", 16}, {"chinese", 16}, {"english", 18},
                                                   {"dutch", 20},      {"spanish", 20}, {"japanese", 20}};
    for (auto [lang, size] : cases) {
        ctx.globals.LANGUAGE = lang;
        EXPECT_EQ(appdata::menus::MainMenu::titleSize(ctx), size) << lang;
    }
}

TEST(NavigationBar, BarFollowsTheDeviceClass) {
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        AppHarness app(d);
        app->start();
        auto& bar = *app.ctx().globals.navigationBar;
        const bool ipad = d.model == "iPad";
        EXPECT_EQ(bar.height(), ipad ? 47 : 44);
        // The background is the bar's first child. The cast depends on this order, so an image has
        // to stay in that place.
        const auto& bg = static_cast<const Image&>(*bar.group().child(0));
        EXPECT_EQ(bg.path(), ipad ? "images/common/header/navbar/ipad/navbar_bg.png"
                                  : "images/common/header/navbar/iphone/navbar_bg.png");
        EXPECT_EQ(bg.width(), ipad ? 384 : 320);
    }
}

TEST(NavigationBar, Operations) {
    AppHarness app;
    app->start();
    app->advance(1000);
    auto& bar = *app.ctx().globals.navigationBar;
    bar.fadeTitle();
    // Called while the old title is still fading. The second look at the alpha, 300 ms later,
    // shows that the fade already running does not carry over to the new title.
    bar.setTitle("Videos");  // replaces the fading title at full opacity at once
    EXPECT_EQ(bar.title()->text(), "Videos");
    EXPECT_FLOAT_EQ(bar.title()->alpha, 1);
    app->advance(300);
    EXPECT_FLOAT_EQ(bar.title()->alpha, 1);
    bar.addBackBtn("appdata.menus.main_menu", "Quit");
    EXPECT_TRUE(app->showsText("Quit"));
    // Only the named member is given; the others keep their defaults.
    bar.update({.backBtnVisible = false});
    EXPECT_FALSE(app->showsText("Quit"));
    // Without a label of its own the button says "Back", and adding it again also undoes the
    // hiding above.
    bar.addBackBtn("appdata.menus.main_menu");
    EXPECT_TRUE(app->showsText("Back"));
    bar.removeBackBtn();
    // Input is cut off at once, while the picture takes time to fade. A press during the fade
    // therefore does nothing.
    EXPECT_FALSE(bar.backButton()->isEnabled());
    app->advance(300);
    EXPECT_FLOAT_EQ(bar.backGroup()->alpha, 0);
    // Pressing settings also disables and fades the back button.
    bar.addBackBtn("appdata.menus.main_menu");
    app->tapNode(*bar.settingsButton());
    EXPECT_FALSE(bar.backButton()->isEnabled());
    app->advance(600);
    EXPECT_EQ(app->scene(), "appdata.main.settings.main");
}

}  // namespace
}  // namespace oxyra::testing
