// Learning beyond the quiz, driven through the real app: the review of missed
// questions from the results, the history of finished games (history.json)
// and the Progress view that draws it.
#include <gtest/gtest.h>

#include <set>

#include "appdata/common/answer_log.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/history.hpp"
#include "appdata/main/progress/chart.hpp"
#include "appdata/main/progress/main.hpp"
#include "appdata/main/questions/main.hpp"
#include "appdata/main/questions/weak_topics.hpp"
#include "appdata/main/results/main.hpp"
#include "appdata/main/review/main.hpp"
#include "support/app_harness.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing {
namespace {

using Scenes = etc::config::AppConfig::Scenes;
using nlohmann::json;
namespace answers = appdata::answer_log;
namespace history = appdata::history;

/// The app on the main menu.
struct Learner {
    // The first second carries the menu past its staggered entry, in which the last row appears at
    // 750 ms, so that tests can tap the menu's labels straight away.
    explicit Learner(Device d = kIphone5) : app(d) {
        app->start();
        app->advance(1000);
    }
    appdata::GameState& state() { return app.ctx().gamestate; }
    // Writes to the answer log directly, without a question scene. The right answer and the
    // explanation are made from the question, so "Q two" brings "Right Q two" and "Why Q two",
    // which the review can be searched for. An empty choice stands for a question that ran out of
    // time, and the correct flag is taken as given, not worked out from the choice.
    void answered(int round, const std::string& question, const std::string& chosen, bool correct,
                  const std::string& topic = "site") {
        answers::add(app.ctx(),
                     {round, question, chosen, "Right " + question, "Why " + question, topic, correct});
    }
    /// Round n as its question scene and mini-game leave it.
    void playRound(int n, int score) {
        state().set("currRound", n);
        state().set("score_" + std::to_string(n), score);
        state().set("minigame_" + std::to_string(n), 1);
        // The start lies 60 s before the present clock. Calls made in a row therefore give nearly
        // the same start, and a game of three such rounds reads 01:00, not 03:00.
        state().set("time_" + std::to_string(n) + "_start", app->rt().clock.seconds() - 60);
    }
    void show(const std::string& id, Params params = Params::object()) {
        // A fatal assertion leaves only this helper, not the test that called it. If the scene
        // cannot be opened, the failure is recorded, settle() is skipped and the test goes on to
        // its own checks.
        ASSERT_TRUE(app->rt().scenes.gotoScene(id, {Slide::Left, 500, std::move(params)}));
        settle();
    }
    void settle() {
        // One frame runs before the first question about a transition, so that a change which
        // begins only with the next frame is under way when the loop looks for it.
        app->frame();
        while (app->rt().scenes.inTransition()) app->frame();
    }
    bool linkShown() {
        const auto& bar = *app.ctx().globals.navigationBar;
        // Both conditions are needed: a group that has been faded out can still be marked visible
        // while its alpha is 0.
        return bar.linkGroup()->isVisible && bar.linkGroup()->alpha > 0;
    }
    std::optional<json> historyFile() { return app.ctx().file_io.loadData("history.json"); }

    // Through the arrow one reaches the running app (frames, taps, scenes), through the dot the
    // harness around it (context, documents folder, log).
    AppHarness app;
};

TEST(ReviewAnswers, ListsTheRoundsMissedQuestionsAndReturnsToTheSameResults) {
    Learner l;
    l.answered(1, "Q one", "Right Q one", true);
    l.answered(1, "Q two", "Bad two", false);
    l.answered(1, "Q three", "", false);  // ran out of time
    l.answered(1, "Q four", "Bad four", false);
    l.answered(2, "Q later", "Bad later", false);  // another round: not this round's review
    l.playRound(1, 1);
    l.show(Scenes::results);
    ASSERT_TRUE(l.linkShown());
    l.app->advance(600);  // the gauge has run
    const auto* results = l.app->rt().scenes.find(Scenes::results);
    // The resting place of the pusher, read once the gauge has stopped. After the trip to the
    // review it must be the same, and the scene's address is kept for the same reason: an equal
    // pointer shows that the results were not replaced.
    const float pusher = dynamic_cast<const appdata::results::ResultsScene&>(*results).frame().pusher()->x;

    ASSERT_TRUE(l.app->tapText("Review Answers"));
    l.settle();
    ASSERT_EQ(l.app->scene(), Scenes::review);
    auto& review = dynamic_cast<appdata::review::ReviewScene&>(*l.app->rt().scenes.find(Scenes::review));
    // Five answers were logged. The right one of round 1 and the miss of round 2 fall away, which
    // leaves three.
    ASSERT_EQ(review.shown().size(), 3u);
    // "No answer" is what the review puts in place of the empty choice of "Q three".
    for (const char* text : {"Q two", "Bad two", "Right Q two", "Why Q two", "Q three", "No answer",
                             "Right Q three", "Q four", "Bad four", "Right Q four"})
        EXPECT_TRUE(l.app->showsText(text)) << text;
    for (const char* text : {"Q one", "Q later", "Bad later"}) EXPECT_FALSE(l.app->showsText(text)) << text;
    EXPECT_EQ(review.shown()[0].question, "Q two");  // in the order asked
    EXPECT_EQ(review.shown()[1].question, "Q three");
    EXPECT_FALSE(l.linkShown());

    l.app->tapNode(*l.app.ctx().globals.navigationBar->backButton());
    l.settle();
    l.app->advance(600);
    ASSERT_EQ(l.app->scene(), Scenes::results);
    EXPECT_EQ(l.app->rt().scenes.find(Scenes::results), results) << "the results were built again";
    EXPECT_EQ(l.app->rt().scenes.find(Scenes::review), nullptr);
    EXPECT_EQ(dynamic_cast<const appdata::results::ResultsScene&>(*results).frame().pusher()->x, pusher);
    EXPECT_TRUE(l.linkShown());
    ASSERT_TRUE(l.app->tapText("Next Round"));  // the game goes on
    l.settle();
    // The round moves from 1 to 2, so the game's state has come through the detour to the review
    // unharmed.
    EXPECT_EQ(l.app->scene(), Scenes::questionInterim);
    EXPECT_EQ(l.state().get("currRound"), 2);
}

// Each case plays round 1 with a score of 0, even the one where all answers were right. The link
// must therefore follow the answer log for the round on show and not the score.
TEST(ReviewAnswers, OfferedOnlyWhenSomethingWasMissed) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> asked;  // round, right
        bool offered;
    };
    for (const Case& c : {Case{"nothing asked", {}, false}, Case{"all right", {{1, true}, {1, true}}, false},
                          Case{"missed in another round", {{1, true}, {2, false}}, false},
                          Case{"one missed", {{1, true}, {1, false}}, true}}) {
        SCOPED_TRACE(c.what);
        Learner l;
        int k = 0;
        // The chosen text is "A" for right and wrong answers alike, so only the flag can tell them
        // apart. The counter keeps the questions distinct.
        for (auto [round, right] : c.asked) l.answered(round, "Q" + std::to_string(++k), "A", right);
        l.playRound(1, 0);
        l.show(Scenes::results);
        EXPECT_EQ(l.linkShown(), c.offered);
    }
}

TEST(ReviewAnswers, OverallResultsReviewTheWholeGame) {
    Learner l;
    l.answered(1, "Q one", "Bad one", false);
    l.answered(2, "Q two", "Right Q two", true);
    l.answered(3, "Q three", "Bad three", false);
    // Round 3 is the last, so its results offer "Overall Scores" where those of round 1 offer
    // "Next Round".
    l.playRound(3, 0);
    l.show(Scenes::results);
    l.app->advance(600);
    ASSERT_TRUE(l.app->tapText("Overall Scores"));
    l.settle();
    l.app->advance(600);
    ASSERT_TRUE(l.app->tapText("Review Answers"));
    l.settle();
    // Misses from rounds 1 and 3 appear together, unlike in the review of a single round. "Q two"
    // was answered rightly and stays out.
    for (const char* text : {"Q one", "Q three"}) EXPECT_TRUE(l.app->showsText(text)) << text;
    EXPECT_FALSE(l.app->showsText("Q two"));
    l.app->tapNode(*l.app.ctx().globals.navigationBar->backButton());
    l.settle();
    // Back leads to the scene the review was opened from, here the overall results and not those
    // of round 3.
    EXPECT_EQ(l.app->scene(), Scenes::resultsOverall);
}

TEST(ReviewAnswers, PlayStartsAFreshLog) {
    Learner l;
    l.answered(1, "Q old", "Bad", false);
    ASSERT_TRUE(l.app->tapText("Play"));
    // A single frame is enough: the log has to be empty as soon as the game begins, not when the
    // slide to the next scene is over.
    l.app->frame();
    EXPECT_TRUE(answers::all(l.app.ctx()).empty());
}

// Score and topics are plain JSON values and not typed ones, so that the damaged entries below,
// such as a score of 50.5 or a list of topics, can be built with the same helper.
json game(const std::string& date, json score, json topics = json::object()) {
    return {{"date", date}, {"score", score}, {"time", "05:00"}, {"stars", 3}, {"topics", std::move(topics)}};
}

TEST(History, ReadsOnlySoundEntries) {
    const json good = game("2024-03-01T09:30:00", 70, {{"site", {{"asked", 4}, {"right", 3}}}});
    struct Case {
        std::optional<std::string> file;  // none: no file
        std::size_t read;
    };
    // The long list holds two sound entries with eleven damaged ones between them: a bare number,
    // impossible dates, scores outside 0 to 100 or not whole, more right than asked, a missing or
    // wrongly typed count, topics that are no object, and an entry with only a date. Having a
    // sound entry at each end shows that a bad one is skipped and does not end the reading.
    const Case cases[] = {
        {std::nullopt, 0},
        {"[{\"date\"", 0},                      // torn
        {good.dump(), 0},                       // not a list
        {json::array({good, good}).dump(), 2},  // sound
        {json::array({good, 7, game("2024-13-01T09:30:00", 70), game("yesterday", 70),
                      game("2024-03-01T09:30:00", 101), game("2024-03-01T09:30:00", -1),
                      game("2024-03-01T09:30:00", 50.5),
                      game("2024-03-01T09:30:00", 50, {{"site", {{"asked", 2}, {"right", 3}}}}),
                      game("2024-03-01T09:30:00", 50, {{"site", {{"asked", 2}}}}),
                      game("2024-03-01T09:30:00", 50, {{"site", {{"asked", "2"}, {"right", 1}}}}),
                      game("2024-03-01T09:30:00", 50, json::array()), json{{"date", "2024-03-01T09:30:00"}},
                      good})
             .dump(),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("no file"));
        Learner l;
        // The app is already running when the file is written, so load() has to read it when
        // called and cannot rely on what was there at the start.
        if (c.file) files::writeWhole(l.app.documents() / "history.json", *c.file);
        const auto games = history::load(l.app.ctx());
        ASSERT_EQ(games.size(), c.read);
        // A count of 2 could also come from the wrong two entries. The score of 70 and the 3 right
        // answers under "site" belong to the sound entry alone, and at() throws where the topic is
        // missing.
        for (const auto& g : games) {
            EXPECT_EQ(g.score, 70);
            EXPECT_EQ(g.topics.at("site").right, 3);
        }
    }
    Learner l;
    files::writeWhole(l.app.documents() / "history.json", json::array({7, good}).dump());
    EXPECT_EQ(history::load(l.app.ctx()).size(), 1u);
    EXPECT_TRUE(l.app.logged("Leaving out a damaged history.json entry: 7"));
}

TEST(History, KeepsTheNewestFiveHundred) {
    Learner l;
    json full = json::array();
    // The remainder keeps scores within 0 to 100, the range that is accepted, and makes neighbours
    // differ. All dates are equal, so it is the score that tells full[1] from the dropped full[0].
    for (int i = 0; i < 500; ++i) full.push_back(game("2024-03-01T09:30:00", i % 101));
    files::writeJson(l.app.documents() / "history.json", full);
    // The new game makes 501, one over the limit. readEntry() gives an optional, and value()
    // throws if the entry were refused, which would fail the test here.
    history::append(l.app.ctx(), history::readEntry(game("2024-03-02T10:00:00", 99)).value());
    const auto file = l.historyFile();
    ASSERT_TRUE(file && file->is_array());
    ASSERT_EQ(file->size(), 500u);
    EXPECT_EQ((*file)[0], full[1]);  // the oldest went
    EXPECT_EQ(file->back()["score"], 99);
}

TEST(History, AFinishedGameAddsOneEntryWithItsTopics) {
    Learner l;
    l.answered(1, "Q1", "A", true, "site");
    l.answered(1, "Q2", "A", false, "site");
    l.answered(2, "Q3", "", false, "transport");
    l.answered(3, "Q4", "A", true, "");  // no topic: left out of the topic figures
    // Round n scores n, so the game has 1 + 2 + 3 = 6 points, and 6 / 22 = 27.27 % is stored as
    // 27. The 3 stars equal the three mini-game values of 1 added up.
    for (int n = 1; n <= 3; ++n) l.playRound(n, n);
    l.show(Scenes::results);
    auto file = l.historyFile();
    ASSERT_TRUE(file && file->is_array());
    ASSERT_EQ(file->size(), 1u);
    const json& e = (*file)[0];
    EXPECT_EQ(e["date"].get<std::string>().substr(0, 16), "2024-03-05T10:00");  // the clock runs on
    EXPECT_EQ(e["score"], 27);                                                  // 6 of 22
    EXPECT_EQ(e["time"], "01:00");
    EXPECT_EQ(e["stars"], 3);
    EXPECT_EQ(e["topics"],
              json::parse(R"({"site": {"asked": 2, "right": 1}, "transport": {"asked": 1, "right": 0}})"));

    // Practice results and the rounds before the last add nothing.
    l.app->rt().scenes.removeScene(Scenes::results);
    l.app->frame();
    l.playRound(1, 1);
    l.show(Scenes::results, {{"practiceMode", true}});
    l.app->rt().scenes.removeScene(Scenes::results);
    l.app->frame();
    l.playRound(2, 1);
    l.show(Scenes::results);
    EXPECT_EQ(l.historyFile()->size(), 1u);
}

TEST(History, TopicSharesOfTheLastTenGamesWeakestFirst) {
    std::vector<history::GameEntry> games;
    // An old game where "site" went badly: beyond the last ten, it no longer counts.
    games.push_back({"2024-03-01T09:30:00", 0, "05:00", 0, {{"site", {10, 0}}}});
    for (int i = 0; i < 10; ++i)
        games.push_back(
            {"2024-03-02T09:30:00",
             50,
             "05:00",
             0,
             {{"site", {2, 2}}, {"transport", {2, 1}}, {"analysis", {2, 1}}, {"patient", {1, 0}}}});
    // Ten games count. "patient" has 0 of 10, "analysis" and "transport" both 10 of 20, "site" 20
    // of 20. The two with equal shares come in alphabetical order, although the games name
    // "transport" first.
    const auto shares = history::recentShares(games);
    std::vector<std::string> order;
    for (const auto& s : shares) order.push_back(s.topic);
    EXPECT_EQ(order, (std::vector<std::string>{"patient", "analysis", "transport", "site"}));
    // With the old game counted this would be 30 asked, not 20.
    EXPECT_EQ(shares.back().asked, 20);
    EXPECT_EQ(shares.back().right, 20);
}

TEST(WeakTopics, TheTwoWeakestAndAThirdWhenTheyHoldTooFewQuestions) {
    namespace q = appdata::questions;
    // Makes a bank with the given number of questions for each topic, all in round 1; only topic
    // and count matter here.
    auto bankOf = [](const std::vector<std::pair<std::string, int>>& counts) {
        std::vector<q::Question> bank;
        for (const auto& [topic, n] : counts)
            for (int i = 0; i < n; ++i) bank.push_back({topic + std::to_string(i), {}, "", "", topic, 1});
        return bank;
    };
    // Listed weakest first, at 10, 30, 50 and 60 % right, which is the order recentShares()
    // returns.
    const std::vector<history::TopicShare> shares = {
        {"transport", 10, 1}, {"site", 10, 3}, {"devices", 10, 5}, {"patient", 10, 6}};
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> bank;
        std::vector<std::string> topics;
    };
    // Two topics with 6 + 6 = 12 questions are enough. With 3 + 3 = 6 the third weakest joins.
    // With 1 + 1 + 1 = 3 the round is still short, yet the nine of a fourth topic stay out.
    for (const Case& c : {
             Case{"enough in two", {{"transport", 6}, {"site", 6}, {"devices", 6}}, {"transport", "site"}},
             Case{"too few in two",
                  {{"transport", 3}, {"site", 3}, {"devices", 6}, {"patient", 6}},
                  {"transport", "site", "devices"}},
             Case{"never more than three",
                  {{"transport", 1}, {"site", 1}, {"devices", 1}, {"patient", 9}},
                  {"transport", "site", "devices"}},
             Case{
                 "a topic the bank lacks is passed over", {{"site", 6}, {"devices", 6}}, {"site", "devices"}},
             Case{"no questions", {}, {}},
         }) {
        SCOPED_TRACE(c.what);
        const auto bank = bankOf(c.bank);
        const auto topics = q::weakTopics(shares, bank);
        EXPECT_EQ(topics, c.topics);
        // A fixed seed draws the same round on every run, so a failure can be repeated.
        Random random(5);
        const auto round = q::weakTopicRound(bank, topics, random);
        // An upper limit and not an exact size, because a bank may hold fewer questions than a
        // round asks for, as with the three above.
        EXPECT_LE(round.size(), q::kWeakTopicQuestions);
        for (const auto& question : round)
            EXPECT_NE(std::find(topics.begin(), topics.end(), question.topic), topics.end())
                << question.topic;
    }
}

TEST(WeakTopics, TheRowOpensARoundOnTheWeakestTopicsOnceThereIsAGame) {
    for (const bool played : {false, true}) {
        SCOPED_TRACE(played ? "with history" : "no history");
        Learner l;
        // Of these twelve games, transport and site went worst.
        if (played)
            std::filesystem::copy_file(
                std::filesystem::path(OXYRA_SOURCE_DIR) / "tests/scripts/fixtures/history_12.json",
                l.app.documents() / "history.json");
        l.show(Scenes::practice);
        ASSERT_TRUE(l.app->showsText("Weak Topics"));
        // The row is shown in both runs, but without history the tap must have no effect, so the
        // scene is what gets checked.
        l.app->tapText("Weak Topics");
        l.settle();
        if (!played) {
            EXPECT_EQ(l.app->scene(), Scenes::practice);
            continue;
        }
        ASSERT_EQ(l.app->scene(), Scenes::questions);
        const auto& q =
            dynamic_cast<appdata::questions::QuestionScene&>(*l.app->rt().scenes.find(Scenes::questions));
        EXPECT_EQ(q.playOrder().size(), 10u);
        std::set<int> rounds;
        for (const auto& question : q.playOrder()) {
            EXPECT_TRUE(question.topic == "transport" || question.topic == "site") << question.topic;
            rounds.insert(question.round);
        }
        // Practice draws across the game's rounds; a set with one member would mean that the
        // choice was tied to a single round.
        EXPECT_GT(rounds.size(), 1u) << "drawn from one round only";
        EXPECT_TRUE(l.app->showsText("Question 1/10"));
        EXPECT_FALSE(l.state().has("score_1"));  // practice leaves the game alone
    }
}

TEST(Progress, OfferedFromTheScoreboardOnceThereIsAGame) {
    Learner l;
    l.show(Scenes::scoreboard);
    EXPECT_FALSE(l.linkShown());
    // Removed so that the later visit builds the scoreboard again, this time with a history file
    // in place.
    l.app->rt().scenes.removeScene(Scenes::scoreboard);
    l.show(Scenes::mainMenu);

    json list = json::array();
    // Twelve days in a row, with the day padded to two digits: i = 8 gives "09", i = 9 gives "10".
    // Scores climb by 5 from 40 to 95. "site" gets 0 to 3 right of 4 in turn and "devices" 2 of 2,
    // which makes "site" the weaker and "devices" the 100% looked for below.
    for (int i = 0; i < 12; ++i)
        list.push_back(
            game("2024-03-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "T09:30:00", 40 + 5 * i,
                 {{"site", {{"asked", 4}, {"right", i % 4}}}, {"devices", {{"asked", 2}, {"right", 2}}}}));
    files::writeJson(l.app.documents() / "history.json", list);
    l.show(Scenes::scoreboard);
    ASSERT_TRUE(l.linkShown());
    ASSERT_TRUE(l.app->tapText("Progress"));
    l.settle();
    ASSERT_EQ(l.app->scene(), Scenes::progress);
    const auto& p =
        dynamic_cast<appdata::progress::ProgressScene&>(*l.app->rt().scenes.find(Scenes::progress));
    EXPECT_EQ(p.games(), 12u);
    std::size_t dots = 0, segments = 0;
    // The chart is recognised by its shapes: a 6 by 6 rectangle is a point, a turned one 2 high is
    // a line between two points. Since every score differs from the one before, no line is level,
    // and unturned rectangles of that height are left out of the count.
    walk(l.app->rt().scenes.find(Scenes::progress)->view(), [&](const NodePtr& n) {
        if (n->kind() != NodeKind::Rect) return;
        if (n->width() == 6 && n->height() == 6) ++dots;
        if (n->height() == 2 && n->rotation != 0) ++segments;
    });
    EXPECT_EQ(dots, 12u);  // one point per game
    EXPECT_EQ(segments, 11u);
    ASSERT_EQ(p.topics().size(), 2u);
    EXPECT_EQ(p.topics()[0].topic, "site");  // the weaker first
    // Topic keys appear under their full names, and the dates of the first and last game with the
    // day first.
    for (const char* text :
         {"Site and circulation", "Devices and anticoagulant", "100%", "01/03/2024", "12/03/2024"})
        EXPECT_TRUE(l.app->showsText(text)) << text;
    l.app->tapNode(*l.app.ctx().globals.navigationBar->backButton());
    l.settle();
    EXPECT_EQ(l.app->scene(), Scenes::scoreboard);
}

TEST(Progress, PointsLieAtTheirDatesAndScores) {
    namespace pr = appdata::progress;
    // Left 40, top 100, 200 wide and 100 high. So x runs from 40 to 240, and a score of 100 lies
    // at y = 100, a score of 0 at y = 200.
    const pr::ChartBox box{40, 100, 200, 100};
    struct Case {
        const char* what;
        std::vector<std::int64_t> seconds;
        std::vector<int> scores;
        std::vector<std::pair<float, float>> points;
    };
    // By date, second 100 of 400 lies a quarter along: 40 + 200 / 4 = 90. A score of 75 lies at
    // 200 - 75 = 125. When all times are equal there is no span to divide by, so the points are
    // spread evenly, and a single one goes to the middle, 40 + 100 = 140.
    for (const Case& c : {
             Case{"none", {}, {}, {}},
             Case{"one game: the middle", {500}, {50}, {{140, 150}}},
             Case{"by date", {0, 100, 400}, {0, 100, 75}, {{40, 200}, {90, 100}, {240, 125}}},
             Case{"all at one time: evenly", {7, 7, 7}, {20, 20, 20}, {{40, 180}, {140, 180}, {240, 180}}},
         }) {
        SCOPED_TRACE(c.what);
        const auto points = pr::chartPoints(box, c.seconds, c.scores);
        // Fatal, because the loop below indexes both lists by the length of one.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_FLOAT_EQ(points[i].x, c.points[i].first);
            EXPECT_FLOAT_EQ(points[i].y, c.points[i].second);
        }
    }
}

}  // namespace
}  // namespace oxyra::testing
