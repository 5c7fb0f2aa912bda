// Damaged inputs: every saved file, every data module read from a file and
// the headless script parser, each in the damaged forms a phone or a hand can
// produce (empty, binary noise, cut short, nested very deeply, huge, of the
// wrong types, a folder or an unreadable file in its place). The scenes that
// read them show their defaults, the next save replaces the damage, and a
// script gives a clear error; nothing crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <random>
#include <sstream>

#include "app/headless.hpp"
#include "app/script.hpp"
#include "appdata/common/game_records.hpp"
#include "appdata/common/helper.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

namespace fs = std::filesystem;
using Scenes = etc::config::AppConfig::Scenes;
namespace game_records = appdata::game_records;

std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

/// `inner` wrapped in `depth` arrays.
std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

/// Far deeper than any file of the app, and small enough for every size cap.
constexpr std::size_t kDeep = 200000;

/// One damaged form of a file: what to put at its path.
struct Damage {
    std::string name;
    std::function<void(const fs::path&)> make;
    bool json = false;  // sound JSON, only of no use to the app
};

Damage text(std::string name, std::string content) {
    return {std::move(name), [content](const fs::path& p) { files::writeWhole(p, content); }};
}

/// The forms every file gets; `whole` is a sound content of that file and
/// `deep` one of its right shape that holds a very deeply nested value.
std::vector<Damage> commonDamage(const std::string& whole, const std::string& deep, std::size_t cap) {
    std::vector<Damage> out = {
        text("empty", ""),
        text("blanks", " \n\t "),
        text("binary noise", noise(4096, 1)),
        text("zeros after the content", whole + std::string(64, '\0')),
        text("cut short", whole.substr(0, whole.size() / 2)),
        text("deeply nested", nested(kDeep)),
        text("deeply nested inside the right shape", deep),
        text("over the size cap", whole + std::string(cap, ' ')),
        {"a folder in its place",
         [](const fs::path& p) {
             fs::create_directories(p / "inner");
             files::writeWhole(p / "inner" / "x", "{}");
         }},
        {"unreadable",
         [](const fs::path& p) {
             // Root reads it anyway, and finds only noise.
             files::writeWhole(p, noise(64, 2));
             ::chmod(p.c_str(), 0);
         }},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
    };
    return out;
}

// ---------------------------------------------------------------- saved files

struct SavedFile {
    std::string name;
    std::string whole;                    // a sound content
    std::string deep;                     // the right shape, deeply nested inside
    std::vector<std::string> wrongTypes;  // JSON, but of no use to the app
};

const SavedFile kSavedFiles[] = {
    {"settings.json",
     R"({"language": "german"})",
     R"({"language": "german", "notes": )" + nested(kDeep) + "}",
     {"[]", R"("german")", "7", R"({"language": 5})", R"({"language": ["german"]})", R"({"language": null})",
      R"({"language": "GERMAN"})", R"({"language": {"german": true}})", R"({"language": "german\u0000x"})"}},
    {"scores.json",
     R"([{"score": 80, "time": "01:00", "stars": 3}])",
     R"([{"score": 80, "time": "01:00", "stars": 3, "notes": )" + nested(kDeep) + "}]",
     {R"({"score": 80, "time": "01:00"})", R"("80")", R"([[80, "01:00", 3]])",
      R"([{"score": "80", "time": 1}])", R"([{"score": 80, "time": null}])",
      R"([{"score": true, "time": "01:00"}])", R"([{"score": 80, "time": "01:00", "stars": [3]}])"}},
    {"unlockedMinigames.json",
     R"({"game_1": true, "game_2": false, "game_3": false})",
     R"({"game_1": true, "notes": )" + nested(kDeep) + "}",
     {"[true, true, true]", "true", R"({"game_1": "true", "game_2": 1, "game_3": null})",
      R"({"game_1": [true], "game_2": {"x": true}, "game_3": 1e308})",
      R"({"Game_1": true, "game_01": true})"}},
    {"terms.json", R"({"accepted": true})", R"({"accepted": true, "notes": )" + nested(kDeep) + "}", {}},
};

std::vector<Damage> damageOf(const SavedFile& f) {
    auto out = commonDamage(f.whole, f.deep, files::kSavedFileLimit);
    for (const auto& w : f.wrongTypes) {
        out.push_back(text("wrong types " + w, w));
        out.back().json = true;
    }
    return out;
}

/// Goes to a scene as its menu entry would, and lets the slide end.
void visit(AppHarness& app, const std::string& scene) {
    app->rt().scenes.gotoScene(scene, {Slide::Left, 300, {}});
    app->advance(600);
    EXPECT_EQ(app->scene(), scene);
}

TEST(DamagedSavedFile, ScenesShowTheDefaultsAndTheNextSaveReplacesIt) {
    for (const SavedFile& f : kSavedFiles) {
        for (const Damage& d : damageOf(f)) {
            SCOPED_TRACE(f.name + ": " + d.name);
            TempDir docs;
            d.make(docs / f.name);
            const bool folder = fs::is_directory(fs::symlink_status(docs / f.name));
            AppHarness app(kIphone5, &docs.path());
            auto& ctx = app.ctx();
            EXPECT_EQ(ctx.file_io.loadData(f.name).has_value(), d.json);
            EXPECT_EQ(ctx.file_io.hasData(f.name), d.json);

            // Every scene that reads a saved file, with the defaults.
            app->start();
            app->advance(1000);
            EXPECT_EQ(ctx.globals.LANGUAGE, "english");
            const auto scoreboard = app->findText("Scoreboard");
            ASSERT_TRUE(scoreboard);
            // Offered for any scores file that holds a value, which then shows no rows.
            EXPECT_FLOAT_EQ(scoreboard->alpha, f.name == "scores.json" && d.json ? 1.0f : 0.4f);
            visit(app, Scenes::scoreboard);
            EXPECT_TRUE(game_records::readScoreboard(ctx).empty());
            visit(app, Scenes::practice);
            EXPECT_FALSE(app->showsText("Sample Taking"));
            EXPECT_TRUE(app->showsText("Locked"));
            visit(app, Scenes::settings);
            EXPECT_TRUE(app->showsText("English"));
            visit(app, Scenes::mainMenu);
            EXPECT_TRUE(app->showsText("Play"));

            // The app's own saves replace a damaged file; a folder in the way only
            // makes them fail, quietly.
            game_records::addToScoreboard(ctx, {.scorePc = 75, .time = "02:00", .minigameScore = 2});
            game_records::unlockMinigame(ctx, 1);
            (void)ctx.file_io.saveData("settings.json", {{"language", "french"}});
            (void)ctx.file_io.saveData("terms.json", {{"accepted", true}});
            if (folder) {
                EXPECT_TRUE(fs::is_directory(docs / f.name / "inner"));
                EXPECT_FALSE(ctx.file_io.hasData(f.name));
            } else {
                EXPECT_TRUE(ctx.file_io.hasData(f.name));
            }
            EXPECT_EQ(game_records::readScoreboard(ctx).size(), f.name == "scores.json" && folder ? 0u : 1u);
            EXPECT_EQ(game_records::unlockedMinigames(ctx)[0],
                      !(f.name == "unlockedMinigames.json" && folder));
        }
    }
}

// Out-of-range numbers trip nothing: such score entries are left out (the
// scoreboard's own tests show which), and unlock members beyond the games are
// ignored while the sound ones are read.
TEST(DamagedSavedFile, ExtremeNumbersTripNothing) {
    TempDir docs;
    files::writeWhole(docs / "scores.json",
                      R"([{"score": 1e308, "time": "01:00", "stars": -1e308},
                          {"score": -1e308, "time": "", "stars": 1e308},
                          {"score": 18446744073709551615, "time": "x", "stars": -9223372036854775808}])");
    files::writeWhole(docs / "unlockedMinigames.json", R"({"game_1": true, "game_2": true, "game_9": true})");
    AppHarness app(kIphone5, &docs.path());
    app->start();
    app->advance(1000);
    EXPECT_FLOAT_EQ(app->findText("Scoreboard")->alpha, 1.0f);
    visit(app, Scenes::scoreboard);
    EXPECT_TRUE(game_records::readScoreboard(app.ctx()).empty());
    visit(app, Scenes::practice);
    EXPECT_TRUE(app->showsText("Sample Taking"));
    EXPECT_TRUE(app->showsText("Sample Mixing"));
    EXPECT_TRUE(app->showsText("Locked"));
}

// ---------------------------------------------------------------- data modules

/// A copy of the build's resources whose data files can be damaged (the
/// pictures are linked, not copied).
class Resources {
public:
    Resources() {
        const fs::path built = OXYRA_BUILD_RESOURCE_DIR;
        for (const auto& e : fs::directory_iterator(built)) {
            if (e.path().filename() == "etc")
                fs::copy(e.path(), dir_ / "etc", fs::copy_options::recursive);
            else
                fs::create_symlink(e.path(), dir_ / e.path().filename());
        }
    }
    [[nodiscard]] fs::path path() const { return dir_.path(); }
    [[nodiscard]] fs::path operator/(const std::string& s) const { return dir_ / s; }

private:
    TempDir dir_;
};

struct DataModule {
    std::string name, file;
    std::string deep;
    std::vector<std::string> wrongTypes;
};

const DataModule kModules[] = {
    {"etc.config.translations",
     "etc/config/translations.json",
     R"({"lookup": {"Play": {"english": )" + nested(kDeep, R"("Play")") + "}}}",
     {"[]", R"("Play")", R"({"lookup": []})", R"({"lookup": {"Play": "Spielen"}})",
      R"({"lookup": {"Play": {"english": 5, "german": ["Spielen"]}, "Practice": null}})"}},
    {"etc.config.questions.languages.english",
     "etc/config/questions/languages/english.json",
     R"([[{"question": "Q", "answers": )" + nested(kDeep) + "}]]",
     {"{}", "[1, 2, 3]", "[[1, null, \"x\"]]", R"([[{"question": 5, "answers": "x"}]])",
      R"([[{"question": "Q", "answers": [1, {"label": 5, "isCorrect": "yes"}, {"label": "A", "isCorrect": true}]}]])",
      R"([[{"question": "Q", "answers": [{"label": "A", "isCorrect": true}, {"label": "B", "isCorrect": true},
                                          {"label": "C", "isCorrect": true}, {"label": "D", "isCorrect": true},
                                          {"label": "E", "isCorrect": true}]}]])"}},
};

TEST(DamagedDataModule, MenusAndTheQuestionRoundCarryOn) {
    for (const DataModule& m : kModules) {
        const std::string whole = files::readWhole(fs::path(OXYRA_BUILD_RESOURCE_DIR) / m.file).value_or("");
        ASSERT_FALSE(whole.empty()) << m.file;
        auto damage = commonDamage(whole, m.deep, files::kModuleLimit);
        for (const auto& w : m.wrongTypes) damage.push_back(text("wrong types " + w, w));
        for (const Damage& d : damage) {
            SCOPED_TRACE(m.name + ": " + d.name);
            Resources resources;
            fs::remove(resources / m.file);
            d.make(resources / m.file);
            const fs::path res = resources.path();
            AppHarness app(kIphone5, nullptr, &res);
            auto& ctx = app.ctx();
            app->start();
            app->advance(1000);
            // The menus show their texts (untranslated, the keys are English).
            EXPECT_TRUE(app->showsText("Play"));
            visit(app, Scenes::settings);
            visit(app, Scenes::practice);
            visit(app, Scenes::mainMenu);
            // A round from the menu: its interim, then whatever the bank holds.
            ASSERT_TRUE(app->tapText("Play"));
            app->advance(3000);
            const std::string scene = app->scene();
            // Questions, or with none to ask the announcement of the mini-game.
            EXPECT_TRUE(scene == Scenes::questions || scene == Scenes::questionInterim ||
                        scene == Scenes::minigameSample)
                << scene;
            app->advance(35000);  // a question's countdown runs out
            visit(app, Scenes::mainMenu);
            EXPECT_TRUE(app->showsText("Play"));
            EXPECT_TRUE(ctx.modules.isLoaded(m.name));
        }
    }
}

// ---------------------------------------------------------------- scripts

TEST(DamagedScript, GivesALineAndAReasonOrRunsWhatIsSound) {
    std::string longLines;
    while (longLines.size() < files::kScriptLimit - 16) longLines += "wait 0\n";
    struct Case {
        std::string name, script;
        std::string error;  // the message's end; empty: the script is sound
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"only blanks and comments", "\n  \t\n# wait 5\n\r\n", ""},
        {"binary noise", noise(4096, 3), "line 1: "},
        {"NUL bytes", std::string(64, '\0'), "line 1: unknown command \\x00\\x00"},
        {"cut short in a text", "wait 100\ntap \"Pla", "line 2: unterminated text"},
        {"cut short in its arguments", "drag 1 2 3", "line 1: bad arguments for drag"},
        {"a text nested in escapes", "type \"" + std::string(200001, '\\') + "\"",
         "line 1: unterminated text"},
        {"quotes nested deeply", "type " + std::string(200001, '"'), "line 1: unterminated text"},
        {"a huge number of lines", longLines, ""},
        {"one huge line", "wait " + std::string(files::kScriptLimit - 8, '9'), "is out of range for wait"},
        {"a huge text", "expect-text \"" + std::string(files::kScriptLimit - 16, 'x') + "\"", ""},
        {"a text where a number goes", "wait \"5\"", "line 1: bad arguments for wait"},
        {"words where numbers go", "tap a b", "line 1: bad arguments for tap"},
        {"a number where a key goes", "key 5", "line 1: bad arguments for key"},
        {"a word where a text goes", "type Hello", "line 1: bad arguments for type"},
        {"a text where a word goes", "expect-scene \"appdata.menus.main_menu\"",
         "bad arguments for expect-scene"},
        {"too many arguments", "screenshot a.png b.png", "line 1: bad arguments for screenshot"},
        {"a command of the wrong case", "WAIT 5", "line 1: unknown command WAIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptCommand> commands;
        std::string error;
        const bool ok = parseScript(c.script, commands, error);
        EXPECT_EQ(ok, c.error.empty()) << error.substr(0, 200);
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error.substr(0, 200);
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error.substr(0, 200);
            // The reason, readable: not the line again, nor its bytes raw.
            EXPECT_LT(error.size(), 400u);
            EXPECT_TRUE(std::all_of(error.begin(), error.end(), [](char ch) {
                return ch >= 0x20 && ch < 0x7f;
            })) << error.substr(0, 200);
        }
    }
}

TEST(DamagedScript, AFolderOrAnUnreadableFileIsAUsageError) {
    TempDir dir;
    fs::create_directory(dir / "folder.txt");
    fs::create_symlink("loop.txt", dir / "loop.txt");
    files::writeWhole(dir / "locked.txt", "wait 100\n");
    ::chmod((dir / "locked.txt").c_str(), 0);
    struct Case {
        fs::path file;
        std::string why;  // empty: root reads it anyway
    };
    for (const Case& c : {Case{dir / "folder.txt", "not a regular file"},
                          Case{dir / "loop.txt", "Too many levels of symbolic links"},
                          Case{dir / "locked.txt", ::geteuid() == 0 ? "" : "Permission denied"},
                          Case{dir / "missing.txt", "no such file"}}) {
        AppOptions o;
        o.paths.resources = OXYRA_BUILD_RESOURCE_DIR;
        o.paths.documents = dir / "docs";
        o.paths.temporary = dir / "tmp";
        o.headless = true;
        o.console = [](std::string_view) {};
        std::ostringstream err;
        auto* old = std::cerr.rdbuf(err.rdbuf());
        const int code = runHeadless(std::move(o), c.file.string());
        std::cerr.rdbuf(old);
        if (c.why.empty()) {
            EXPECT_EQ(code, 0) << err.str();
            continue;
        }
        EXPECT_EQ(code, 2) << c.file;
        EXPECT_EQ(err.str(), "oxyra: cannot read script " + c.file.string() + ": " + c.why + "\n");
    }
}

}  // namespace
}  // namespace oxyra::testing
