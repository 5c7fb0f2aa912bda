// The practice menu, driven like a user would: which games it offers, what
// opening one hands the game, and that the menu survives a game it cannot show.
#include <gtest/gtest.h>

#include <set>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/main/practice/main.hpp"
#include "support/app_harness.hpp"
#include "support/manifest.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing {
namespace {

const std::string kPractice = "appdata.main.practice.main";
const std::string kGames[] = {"appdata.main.minigames.take_a_sample", "appdata.main.minigames.mix_sample",
                              "appdata.main.minigames.maze"};
const char* const kLabels[] = {"Sample Taking", "Sample Mixing", "Hospital Maze!"};
constexpr const char* kPlay = "images/common/icons/play.png";
constexpr const char* kLock = "images/common/icons/locked.png";
const char* const kLanguages[] = {"english",    "german",  "french",   "dutch",  "italian",
                                  "portuguese", "spanish", "japanese", "chinese"};

/// Stands for a game scene not built yet: counts its builds, keeps the parameters.
struct StandIn : Scene {
    struct Record {
        int builds = 0;
        Params params;
    };
    explicit StandIn(Record& r) : record(r) {}
    void create(const Params& p) override {
        ++record.builds;
        record.params = p;
    }
    Record& record;
};

/// One row as the user sees it.
struct RowView {
    std::shared_ptr<Button> button;
    const Image* icon = nullptr;
    std::shared_ptr<Text> label;
};

/// The app on its main menu, with the practice menu registered.
class PracticeApp {
public:
    explicit PracticeApp(Device d = kIphone5) : app(d) {
        auto& scenes = app->rt().scenes;
        if (!scenes.isRegistered(kPractice))
            scenes.registerScene(
                kPractice, [this] { return std::make_unique<appdata::practice::PracticeMenu>(app.ctx()); });
        app->start();
        app->advance(1000);
    }

    void saveUnlocked(std::string_view text) {
        std::filesystem::create_directories(app.documents());
        files::writeWhole(app.documents() / "unlockedMinigames.json", text);
    }
    /// Stand-ins for the games of these rows (from 0); the others stay unregistered.
    void registerGames(std::initializer_list<std::size_t> rows) {
        for (std::size_t i : rows)
            app->rt().scenes.registerScene(kGames[i],
                                           [this, i] { return std::make_unique<StandIn>(games[i]); });
    }
    /// From the main menu, by its "Practice" entry.
    void open() {
        ASSERT_TRUE(app->tapText("Practice"));
        app->advance(600);
        ASSERT_EQ(app->scene(), kPractice);
    }
    /// The rows of the practice menu on screen, top to bottom.
    [[nodiscard]] std::vector<RowView> rows() {
        Scene* s = app->rt().scenes.find(kPractice);
        if (!s) return {};
        std::vector<RowView> out(4);
        std::size_t icons = 0;
        for (const auto& n : s->view().children()) {
            if (auto b = std::dynamic_pointer_cast<Button>(n)) out.at(std::stoul(b->id) - 1).button = b;
            if (auto t = std::dynamic_pointer_cast<Text>(n)) out.at(std::stoul(t->id) - 1).label = t;
            // The icons sit on their buttons, in row order, over the background.
            if (n->kind() == NodeKind::Image) out.at(icons++).icon = static_cast<const Image*>(n.get());
        }
        return out;
    }
    [[nodiscard]] int builds() const { return games[0].builds + games[1].builds + games[2].builds; }

    AppHarness app;
    StandIn::Record games[3];
};

TEST(Practice, RowsFollowTheSavedFile) {
    struct Case {
        const char* file;  // nullptr: no file
        std::array<bool, 3> unlocked;
    };
    const Case cases[] = {
        {nullptr, {false, false, false}},
        {"{broken", {false, false, false}},
        {"[true, true, true]", {false, false, false}},  // not an object
        {R"({"game_1": true})", {true, false, false}},
        {R"({"game_1": true, "game_2": false})", {true, false, false}},
        {R"({"game_1": "true", "game_2": 1, "game_3": true})", {false, false, true}},  // only booleans count
        {R"({"game_1": true, "game_2": true, "game_3": true})", {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        PracticeApp p;
        if (c.file) p.saveUnlocked(c.file);
        p.registerGames({0, 1, 2});
        p.open();
        const auto rows = p.rows();
        ASSERT_EQ(rows.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            const RowView& r = rows[i];
            ASSERT_TRUE(r.button && r.icon && r.label);
            const bool open = c.unlocked[i];
            EXPECT_EQ(r.icon->path(), open ? kPlay : kLock);
            EXPECT_EQ(r.label->text(), open ? kLabels[i] : "Locked");
            EXPECT_EQ(r.button->isEnabled(), open);
            EXPECT_FLOAT_EQ(r.button->alpha, open ? 1.0f : 0.3f);
            for (const auto* pic : imagesIn(*r.button))
                EXPECT_EQ(pic->tint, open ? Color{} : (Color{0, 0, 0})) << pic->path();
            EXPECT_FLOAT_EQ(r.icon->alpha, 1.0f);  // the lock itself is not dimmed
        }
        // A locked row opens nothing, by its button or its label.
        for (std::size_t i = 0; i < 3; ++i) {
            if (c.unlocked[i]) continue;
            p.app->tapNode(*rows[i].button);
            p.app->tapNode(*rows[i].label);
        }
        p.app->advance(600);
        EXPECT_EQ(p.builds(), 0);
        EXPECT_EQ(p.app->scene(), kPractice);
    }
}

TEST(Practice, UnlockedRowOpensItsGameInPracticeMode) {
    // Every row, by its button and by its label; more choices at once are ignored.
    for (std::size_t i = 0; i < 3; ++i) {
        for (bool byLabel : {false, true}) {
            SCOPED_TRACE(std::string(kLabels[i]) + (byLabel ? ", label" : ", button"));
            PracticeApp p;
            p.saveUnlocked(R"({"game_1": true, "game_2": true, "game_3": true})");
            p.registerGames({0, 1, 2});
            p.open();
            const auto rows = p.rows();
            if (byLabel)
                p.app->tapNode(*rows[i].label);
            else
                p.app->tapNode(*rows[i].button);
            const std::size_t other = (i + 1) % 3;
            p.app->tapNode(*rows[other].button);
            p.app->tapNode(*rows[other].label);
            p.app->tapNode(*rows[i].label);
            p.app->advance(600);
            EXPECT_EQ(p.app->scene(), kGames[i]);
            EXPECT_EQ(p.games[i].builds, 1);
            EXPECT_EQ(p.builds(), 1);
            EXPECT_EQ(p.games[i].params, Params({{"practiceMode", true}, {"practiceScene", kGames[i]}}));
        }
    }
}

TEST(Practice, GameThatCannotBeShownLeavesTheMenuUsable) {
    PracticeApp p;
    p.saveUnlocked(R"({"game_1": true, "game_2": true})");
    p.registerGames({1});
    // The take-a-sample game cannot be built.
    p.app->rt().scenes.registerScene(kGames[0], [] { return std::unique_ptr<Scene>(); });
    p.open();
    const auto rows = p.rows();
    const std::string failed = "Practice menu: cannot open appdata.main.minigames.take_a_sample";
    p.app->tapNode(*rows[0].button);
    EXPECT_TRUE(p.app.logged(failed));
    p.app->tapNode(*rows[0].label);  // the guard was lifted again
    EXPECT_EQ(p.app.countLogged(failed), 2u);
    p.app->advance(600);
    EXPECT_EQ(p.app->scene(), kPractice);
    EXPECT_TRUE(rows[0].button->isEnabled());
    EXPECT_FALSE(rows[2].button->isEnabled());  // a locked row stays locked
    p.app->tapNode(*rows[1].button);
    p.app->advance(600);
    EXPECT_EQ(p.app->scene(), kGames[1]);
    EXPECT_EQ(p.games[1].builds, 1);
}

TEST(Practice, BarLastSceneAndFreshVisits) {
    PracticeApp p;
    auto& ctx = p.app.ctx();
    auto& bar = *ctx.globals.navigationBar;
    p.open();
    EXPECT_EQ(bar.title()->text(), "Practice");
    EXPECT_EQ(bar.title()->style().size, 20);
    // The menu it came from is gone; the practice menu is the last scene now.
    EXPECT_EQ(p.app->rt().scenes.find("appdata.menus.main_menu"), nullptr);
    EXPECT_EQ(ctx.gamestate.get("lastScene"), kPractice);
    EXPECT_EQ(p.rows()[0].label->text(), "Locked");
    // Back home; a game is unlocked meanwhile, and the next visit shows it.
    ASSERT_TRUE(bar.backButton()->isEnabled());
    p.app->tapNode(*bar.backButton());
    p.app->advance(600);
    EXPECT_EQ(p.app->scene(), "appdata.menus.main_menu");
    EXPECT_TRUE(p.app->showsText("Play"));  // no entry animation: doTransitions false
    EXPECT_EQ(p.app->rt().scenes.find(kPractice), nullptr);
    p.saveUnlocked(R"({"game_1": true})");
    ctx.globals.LANGUAGE = "italian";
    ASSERT_TRUE(p.app->rt().scenes.gotoScene(kPractice, {Slide::Left, 500}));
    p.app->advance(600);
    EXPECT_EQ(bar.title()->text(), appdata::helper::L(ctx, "Practice"));
    EXPECT_NE(bar.title()->text(), "Practice");
    EXPECT_EQ(bar.title()->style().size, 16);
    EXPECT_EQ(p.rows()[0].label->text(), appdata::helper::L(ctx, "Sample Taking"));
    EXPECT_EQ(p.rows()[1].label->text(), appdata::helper::L(ctx, "Locked"));
    // Leaving for a game fades the title.
    p.registerGames({0});
    p.app->tapNode(*p.rows()[0].button);
    p.app->advance(300);
    EXPECT_FLOAT_EQ(bar.title()->alpha, 0);
}

TEST(Practice, TitleSizeFollowsTheLanguage) {
    AppHarness app;
    auto& ctx = app.ctx();
    for (const char* lang : kLanguages) {
        ctx.globals.LANGUAGE = lang;
        EXPECT_EQ(appdata::practice::PracticeMenu::titleSize(ctx), lang == std::string("italian") ? 16 : 20)
            << lang;
    }
}

TEST(Practice, DrawsOnlyBuiltPicturesAndFitsTheScreen) {
    OXYRA_LOAD_BUILT_ART(manifest, manifestPaths());
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        PracticeApp p(d);
        auto& ctx = p.app.ctx();
        const std::string cls = ctx.globals.DEVICE;
        SCOPED_TRACE(cls);
        p.saveUnlocked(R"({"game_1": true, "game_3": true})");  // both icons
        // In every language the rows stand in place and the labels stay within their row.
        for (const char* lang : kLanguages) {
            SCOPED_TRACE(lang);
            ctx.globals.LANGUAGE = lang;
            ASSERT_TRUE(p.app->rt().scenes.gotoScene(kPractice, {Slide::Left, 500}));
            p.app->advance(600);
            p.app->dump();
            const float barH = ctx.globals.navigationBar->height();
            const auto rows = p.rows();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Bounds b = rows[i].button->contentBounds();
                EXPECT_FLOAT_EQ(b.xMin, 10);
                EXPECT_FLOAT_EQ(b.yMin, barH + 10 + 77 * static_cast<float>(i));
                const Bounds l = rows[i].label->contentBounds();
                EXPECT_FLOAT_EQ(l.xMin, 87);
                EXPECT_LE(l.xMax, ctx.globals.W);
                EXPECT_GE(l.yMin, b.yMin);
                EXPECT_LE(l.yMax, b.yMax);
            }
            // Home between two visits: a scene on screen is not entered again.
            p.app->rt().scenes.gotoScene("appdata.menus.main_menu", {Slide::Left, 500});
            p.app->advance(600);
        }
        auto& canvas = p.app->canvas();
        EXPECT_TRUE(canvas.missingImages().empty()) << "placeholder for " << *canvas.missingImages().begin();
        for (const char* path : {kPlay, kLock, "images/practice/buttons/button_bg.png"})
            EXPECT_TRUE(canvas.requestedImages().count(path)) << path;
        for (const auto& path : canvas.requestedImages())
            EXPECT_TRUE(manifest.at(cls).count(path)) << path << " is not in the manifest for " << cls;
    }
}

}  // namespace
}  // namespace oxyra::testing
