// The scoreboard, opened from the main menu like a user would.
#include <gtest/gtest.h>

#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/main/scoreboard/main.hpp"
#include "support/app_harness.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing {
namespace {

using Scenes = etc::config::AppConfig::Scenes;

/// The scoreboard of a scores.json with this text (none: no file), in `language`.
struct Board {
    // The two files are written before the app is built, because start-up reads its language and
    // saved data from that folder. The closing advance of 600 outlasts the slide of 500, so a test
    // can read the rows as soon as the constructor returns.
    explicit Board(const std::optional<std::string>& scores, const std::string& language = "english",
                   Device device = kIphone5) {
        // An empty string still writes a file, an empty one; only nullopt leaves the file out.
        if (scores) files::writeWhole(docs / "scores.json", *scores);
        files::writeJson(docs / "settings.json", {{"language", language}});
        app = std::make_unique<AppHarness>(device, &docs.path());
        (*app)->start();
        (*app)->advance(1000);
        EXPECT_TRUE((*app)->rt().scenes.gotoScene(Scenes::scoreboard, {Slide::Left, 500}));
        (*app)->advance(600);
    }
    [[nodiscard]] const appdata::scoreboard::ScoreboardScene& scene() const {
        // The reference form of dynamic_cast throws when the scene has another type, so a mix-up
        // ends the test instead of reading the wrong object.
        return dynamic_cast<appdata::scoreboard::ScoreboardScene&>(
            *(*app)->rt().scenes.find(Scenes::scoreboard));
    }
    /// The texts of row i, left to right.
    [[nodiscard]] std::vector<std::string> texts(std::size_t i) const {
        std::vector<std::string> out;
        // Only direct children are looked at, and the kind check is what permits the static_cast.
        // Stars are not texts, so they never show up here.
        for (const auto& n : scene().rows().at(i)->children())
            if (n->kind() == NodeKind::Text) out.push_back(static_cast<const Text&>(*n).text());
        return out;
    }
    // One letter per star: F full, H half, X empty. A row with no star row, or with several, gives
    // an empty string, which fails the comparison with the expected letters.
    [[nodiscard]] std::string stars(std::size_t i) const {
        auto rows = starRows(*scene().rows().at(i));
        return rows.size() == 1 ? rows[0] : "";
    }

    // Declared before the app so that it is built first and destroyed last: the folder must exist
    // for as long as the app uses it.
    TempDir docs;
    std::unique_ptr<AppHarness> app;
};

TEST(Scoreboard, TenGamesBestFirst) {
    nlohmann::json list = nlohmann::json::array();
    // Scores fall from 95 to 86 while times rise from 10:40 to 19:40, so everything expected of
    // row i can be computed from i.
    for (int i = 0; i < 10; ++i)
        list.push_back({{"score", 95 - i}, {"time", "1" + std::to_string(i) + ":40"}});
    list[0]["stars"] = 6;
    list[2]["stars"] = 4.5;
    list[3]["stars"] = 0.5;
    Board b(list.dump());
    ASSERT_EQ(b.scene().rows().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        // Comparing whole vectors also pins the count and order of the texts: row 0 must be
        // exactly 1, 10:40, 95%.
        EXPECT_EQ(b.texts(i),
                  (std::vector<std::string>{std::to_string(i + 1), "1" + std::to_string(i) + ":40",
                                            std::to_string(95 - i) + "%"}));
        if (i > 0) {
            EXPECT_GT(b.scene().rows()[i]->y, b.scene().rows()[i - 1]->y);
        }
    }
    EXPECT_EQ(b.stars(0), "FFFFFF");
    EXPECT_EQ(b.stars(1), "XXXXXX");  // saved without stars
    // 4.5 stars give four full, one half and one empty.
    EXPECT_EQ(b.stars(2), "FFFFHX");
    EXPECT_EQ(b.stars(3), "HXXXXX");
    // A row and 5 apart on the tall iPhone.
    EXPECT_FLOAT_EQ(b.scene().rows()[1]->y - b.scene().rows()[0]->y, 42 + 5);

    // The bar: title, and the way back.
    auto& bar = *b.app->ctx().globals.navigationBar;
    EXPECT_EQ(bar.title()->text(), "Scoreboard");
    EXPECT_EQ(bar.backTarget(), Scenes::mainMenu);
    (*b.app)->tapNode(*bar.backButton());
    (*b.app)->advance(600);
    EXPECT_EQ((*b.app)->scene(), Scenes::mainMenu);
    // The scene is removed, not just hidden, so scene() must not be called on this board from here
    // on.
    EXPECT_EQ((*b.app)->rt().scenes.find(Scenes::scoreboard), nullptr);
}

// The first row keeps clear of the bar's foot line and the tenth stays on
// screen, whatever the device's row height.
TEST(Scoreboard, TenRowsStartClearOfTheBarAndEndOnScreen) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 10; ++i) list.push_back({{"score", 90 - i}, {"time", "10:0" + std::to_string(i)}});
    for (const Device& device : {kIphone, kIphone5, kIpad}) {
        Board b(list.dump(), "english", device);
        const auto& ctx = b.app->ctx();
        SCOPED_TRACE(ctx.globals.DEVICE);
        const auto& rows = b.scene().rows();
        ASSERT_EQ(rows.size(), 10u);
        // Bounds are compared instead of y, since they cover all that the row draws.
        EXPECT_GE(rows.front()->contentBounds().yMin, ctx.globals.navigationBar->height() + 8);
        EXPECT_LE(rows.back()->contentBounds().yMax, ctx.globals.H);
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_GT(rows[i]->contentBounds().yMin, rows[i - 1]->contentBounds().yMax);  // no overlap
    }
}

TEST(Scoreboard, DamagedEntriesAreLeftOut) {
    struct Case {
        std::optional<std::string> file;
        std::vector<std::string> times;  // of the rows shown
    };
    // The kept entries mark the limits: scores 0 and 100 pass, -1 and 100.5 do not; 59:59 passes,
    // 60:00 does not; hours may have one digit, as in 1:02:03, but minutes need two, so 1:00 is
    // dropped. Absent stars are accepted, while null or text stars drop the entry.
    const Case cases[] = {
        {std::nullopt, {}},
        {"not json", {}},
        {R"({"score": 80, "time": "01:00"})", {}},  // not a list
        {"[]", {}},
        {R"([1, null, "x", [], {"score": "80", "time": "01:01"}, {"time": "01:02"}, {"score": 70, "time": 5},
             {"score": 60}, {"score": 50, "time": "01:03", "stars": "4"}, {"score": 40, "time": "01:04", "stars": null},
             {"score": 30, "time": "02:00", "stars": 2}, {"score": 20, "time": "03:00"}])",
         {"02:00", "03:00"}},
        // Numbers and times the row cannot show as they are.
        {R"([{"score": 1e308, "time": "01:00"}, {"score": -1, "time": "01:00"}, {"score": 100.5, "time": "01:00"},
             {"score": 70, "time": "abcdefghijklmnopqrstuvwxyz0123456789"}, {"score": 70, "time": "ok"},
             {"score": 70, "time": "1:00"}, {"score": 70, "time": "01:60"}, {"score": 70, "time": "60:00"},
             {"score": 70, "time": "123456:00:00"}, {"score": 70, "time": "01:00:"},
             {"score": 70, "time": "01:00", "stars": 1e308}, {"score": 70, "time": "01:00", "stars": -0.5},
             {"score": 100, "time": "59:59", "stars": 6}, {"score": 0, "time": "1:02:03"},
             {"score": 50, "time": "10:00:00", "stars": 0}])",
         {"59:59", "1:02:03", "10:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("no file"));
        Board b(c.file);
        std::vector<std::string> times;
        // Index 1 is the time, between the place and the score.
        for (std::size_t i = 0; i < b.scene().rows().size(); ++i) times.push_back(b.texts(i).at(1));
        EXPECT_EQ(times, c.times);
        // Without rows, texts(0) would throw from at().
        if (!times.empty()) {
            EXPECT_EQ(b.texts(0).at(0), "1");  // places count the rows shown
        }
        EXPECT_TRUE((*b.app)->showsText("Scoreboard"));
        EXPECT_TRUE(b.app->ctx().globals.navigationBar->backGroup()->isVisible);
    }
}

// A damaged entry is named in the debug log and dropped from the next save,
// which keeps the sound ones at their places.
TEST(Scoreboard, DamagedEntriesLeaveTheNextSave) {
    Board b(R"([{"score": 90, "time": "03:10"}, {"score": 1e308, "time": "01:00", "stars": 1},
                {"score": 50, "time": "10:00"}])");
    // The entry is logged as parsed and dumped again, not as written in the file: its members come
    // out sorted by name and 1e308 becomes 1e+308.
    EXPECT_TRUE(b.app->logged(
        R"(Leaving out a damaged scores.json entry: {"score":1e+308,"stars":1,"time":"01:00"})"));
    // 75 belongs between 90 and 50, so the new game lands at index 1. Three entries are the two
    // sound ones plus this one; a fourth would mean the damaged one survived.
    const auto saved = appdata::game_records::addToScoreboard(b.app->ctx(), {.scorePc = 75, .time = "02:00"});
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0]["time"], "03:10");
    EXPECT_EQ(saved[1]["time"], "02:00");
    EXPECT_EQ(saved[2]["time"], "10:00");
}

// An empty list is enough here, as only the bar's title is checked. Italian is the one case with
// the smaller size, 16 instead of 20.
TEST(Scoreboard, TitleSizeByLanguage) {
    const std::tuple<const char*, const char*, float> cases[] = {
        {"english", "Scoreboard", 20}, {"italian", "Classifica", 16}, {"german", "Bestenliste", 20}};
    for (auto [language, title, size] : cases) {
        Board b("[]", language);
        const auto& t = *b.app->ctx().globals.navigationBar->title();
        EXPECT_EQ(t.text(), title);
        EXPECT_FLOAT_EQ(t.style().size, size) << language;
    }
}

}  // namespace
}  // namespace oxyra::testing
