// The game-state store, saved files, data modules and the lastScene rule.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "appdata/common/helper.hpp"
#include "appdata/common/scene_rules.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

TEST(GameState, GetSetAndLog) {
    AppHarness app;
    auto& gs = app.ctx().gamestate;
    app.ctx().globals.DEBUGGING = true;
    EXPECT_EQ(gs.get("score_1", 5), 5);
    EXPECT_TRUE(app.logged("score_1 not set"));
    EXPECT_TRUE(gs.get("nothing").is_null());  // no default: no value
    gs.set("flag", false);
    gs.set("zero", 0);
    EXPECT_EQ(gs.get("flag", true), false);  // a stored false is a value
    EXPECT_EQ(gs.get("zero", 9), 0);
    EXPECT_FALSE(app.logged("flag not set"));
    gs.set("flag", nullptr);  // storing no value removes the key
    EXPECT_EQ(gs.get("flag", true), true);
    gs.set("rec", {{"a", 1}});
    gs.clear();
    EXPECT_TRUE(app.logged("Clearing game state object"));
    EXPECT_FALSE(gs.has("rec"));
}

TEST(FileIO, SaveAndLoad) {
    AppHarness app;
    auto& io = app.ctx().file_io;
    EXPECT_FALSE(io.loadData("settings.json"));  // missing
    ASSERT_TRUE(io.saveData("settings.json", {{"language", "dutch"}, {"extra", 1}}));
    ASSERT_TRUE(io.saveData("settings.json", {{"language", "german"}}));
    auto v = io.loadData("settings.json");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, nlohmann::json({{"language", "german"}}));  // a fresh record: extra member gone
    // The write goes through a temporary file that does not stay behind.
    for (const auto& e : std::filesystem::directory_iterator(app.documents()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // Invalid JSON and an empty file read as no value.
    files::writeWhole(app.documents() / "terms.json", "{not json");
    EXPECT_FALSE(io.loadData("terms.json"));
    files::writeWhole(app.documents() / "terms.json", "");
    EXPECT_FALSE(io.loadData("terms.json"));
    // A file that cannot be written is not saved, and reports so.
    EXPECT_FALSE(io.saveData("no/such/folder.json", {{"a", 1}}));
}

TEST(FileIO, FailedWriteKeepsTheOldFile) {
    AppHarness app;
    auto& io = app.ctx().file_io;
    ASSERT_TRUE(io.saveData("scores.json", {{"score", 3}}));
    // A folder in the way of the rename: the write fails, the old data stays.
    const auto target = app.documents() / "blocked.json";
    std::filesystem::create_directories(target / "inner");
    EXPECT_FALSE(io.saveData("blocked.json", {{"x", 1}}));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inner"));
    EXPECT_EQ(*io.loadData("scores.json"), nlohmann::json({{"score", 3}}));
    for (const auto& e : std::filesystem::directory_iterator(app.documents()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(FileIO, HasDataAgreesWithLoadDataAndOversizedFilesAreNoValue) {
    AppHarness app;
    app.ctx().globals.DEBUGGING = true;
    auto& io = app.ctx().file_io;
    struct Case {
        std::string content;
        bool value;
    };
    for (const Case& c :
         {Case{"{}", true}, Case{"0", true}, Case{"false", true}, Case{"[null]", true}, Case{"null", false},
          Case{" \n null\t", false}, Case{"\xEF\xBB\xBFnull", false}, Case{"{bad", false}, Case{"", false},
          Case{"null null", false},
          // The JSON reader stops at a NUL byte: zero padding is damage, not an end.
          Case{std::string(" null \0\0\n", 9), false}, Case{std::string("[1]\0\0junk", 9), false}}) {
        files::writeWhole(app.documents() / "scores.json", c.content);
        EXPECT_EQ(io.loadData("scores.json").has_value(), c.value) << c.content;
        EXPECT_EQ(io.hasData("scores.json"), c.value) << c.content;
    }
    // Up to the cap a saved file reads; one byte more and it is no value, with a log line.
    std::string json = "[1]" + std::string(files::kSavedFileLimit - 3, ' ');
    files::writeWhole(app.documents() / "scores.json", json);
    EXPECT_TRUE(io.hasData("scores.json"));
    EXPECT_TRUE(io.loadData("scores.json"));
    files::writeWhole(app.documents() / "scores.json", json + " ");
    EXPECT_FALSE(io.hasData("scores.json"));
    EXPECT_FALSE(io.loadData("scores.json"));
    EXPECT_TRUE(
        app.logged("Not reading " + (app.documents() / "scores.json").string() + ": larger than 1 MiB"));
    // A folder in place of the file.
    std::filesystem::create_directory(app.documents() / "settings.json");
    EXPECT_FALSE(io.hasData("settings.json"));
    EXPECT_FALSE(io.loadData("settings.json"));
}

TEST(FileIO, StartUpRemovesTemporaryFilesAKilledSaveOrDownloadLeftBehind) {
    TempDir docs;
    const std::string own = std::to_string(::getpid()), running = std::to_string(::getppid());
    const std::string stale = "settings.json.tmp-" + own + "-3";
    // A course image's download of an earlier run, and one that another instance is writing now.
    const std::string images = "course-material/iphone/english/anticoagulant/";
    const std::string partial = "anticoagulant1@2x.png.part-" + own + "-0a1b2c3d-4";
    const std::string writing = "anticoagulant1.png.part-" + running + "-0a1b2c3d-1";
    const std::vector<std::string> kept = {"settings.json", "notes.tmp", "settings.json.tmp-x.bak",
                                           images + "anticoagulant1@2x.png", images + writing};
    files::createFolders(docs / images);
    for (const auto& name : kept) files::writeWhole(docs / name, R"({"language": "german"})");
    files::writeWhole(docs / stale, R"({"lang)");
    files::writeWhole(docs / (images + partial), "\x89PN");
    const auto documents = docs.path();
    AppHarness app(kIphone5, &documents);
    app->start();
    for (const auto& name : {stale, partial}) EXPECT_TRUE(app.logged("Removed stale temporary file " + name));
    EXPECT_FALSE(std::filesystem::exists(docs / stale));
    EXPECT_FALSE(std::filesystem::exists(docs / (images + partial)));
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(docs / name)) << name;
    EXPECT_EQ(app.ctx().globals.LANGUAGE, "german");  // the saved file itself is read as before
}

TEST(LastSceneRule, FirstSceneRemovesNothingThenRemovesItsPredecessor) {
    AppHarness app;
    app->start();
    app->advance(600);
    EXPECT_TRUE(app.logged("lastScene not set"));
    EXPECT_TRUE(app.logged("Removing scene "));
    EXPECT_EQ(app.ctx().gamestate.get("lastScene"), "appdata.menus.main_menu");
    // Going to the settings removes the main menu once the slide has ended.
    auto& rt = app->rt();
    rt.scenes.gotoScene("appdata.main.settings.main", {Slide::Left, 500, {}});
    app->advance(400);
    EXPECT_NE(rt.scenes.find("appdata.menus.main_menu"), nullptr);  // still sliding
    app->advance(200);
    EXPECT_TRUE(app.logged("Removing scene appdata.menus.main_menu"));
    EXPECT_EQ(rt.scenes.find("appdata.menus.main_menu"), nullptr);
    EXPECT_EQ(rt.scenes.liveScenes(), std::vector<std::string>{"appdata.main.settings.main"});
}

TEST(Modules, LoadShareAndUnset) {
    AppHarness app;
    app.ctx().globals.DEBUGGING = true;
    auto& m = app.ctx().modules;
    int builds = 0;
    m.registerBuilder("etc.config.minigames", [&] { return nlohmann::json{{"n", ++builds}}; });
    auto a = m.load("etc.config.minigames");
    auto b = m.load("etc.config.minigames");
    EXPECT_EQ(a, b);
    EXPECT_EQ(builds, 1);
    appdata::helper::unsetPackage(app.ctx(), "etc.config.minigames");
    EXPECT_TRUE(app.logged("Clearing loaded package etc.config.minigames"));
    EXPECT_EQ((*m.load("etc.config.minigames"))["n"], 2);
    EXPECT_EQ((*a)["n"], 1);  // the old value stays readable by its holder
    appdata::helper::unsetPackage(app.ctx(), "etc.config.unknown");  // not loaded: nothing
    EXPECT_FALSE(app.logged("Clearing loaded package etc.config.unknown"));
    EXPECT_EQ(m.fileOf("etc.config.questions.languages.german"),
              std::filesystem::path(OXYRA_BUILD_RESOURCE_DIR) / "etc/config/questions/languages/german.json");
}

}  // namespace
}  // namespace oxyra::testing

namespace oxyra::testing {
namespace {

// Scenes save a group (the certificate) through the canvas the backend draws with.
TEST(SaveGroup, ThroughTheBackendsCanvas) {
    AppHarness app;
    app->start();
    auto& rt = app->rt();
    auto g = rt.display.newGroup();
    auto r = rt.display.newRect(g.get(), 50, 50, 100, 40, Color{1, 0, 0});
    const auto file = rt.paths.temporary / "certificate.png";
    ASSERT_TRUE(rt.saveNodePng(*g, file));
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    const float ppu = app->canvas().pixelsPerUnit();
    EXPECT_NEAR(s->w, 100 * ppu, 1);
    EXPECT_NEAR(s->h, 40 * ppu, 1);
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace oxyra::testing
