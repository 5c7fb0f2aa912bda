// A question round played as a user plays it: the interim's announcement,
// the questions against their countdown, the reveal, the feedback, time-ups,
// and the way out; with a small bank of our own where the case needs one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "appdata/common/events.hpp"
#include "appdata/common/header.hpp"
#include "appdata/main/questions/interim.hpp"
#include "appdata/main/questions/main.hpp"
#include "support/app_harness.hpp"

namespace oxyra::testing {
namespace {

using appdata::questions::QuestionScene;
constexpr const char* kInterim = "appdata.main.questions.interim";
constexpr const char* kQuestions = "appdata.main.questions.main";
constexpr const char* kMainMenu = "appdata.menus.main_menu";
// The harness steps in whole frames of about 16.67 ms, so tests add or subtract a few kFrame to
// stop just short of a deadline or just past it.
constexpr double kFrame = 1000.0 / 60.0;

/// A question of four answers, the right one in slot `right` (1..4).
nlohmann::json question(const std::string& text, int right, const std::vector<std::string>& labels = {}) {
    nlohmann::json answers = nlohmann::json::array();
    for (int i = 1; i <= 4; ++i) {
        // Default labels carry the question text, so they differ between questions as well as
        // between slots. A list passed in must hold four entries, because it is indexed by slot
        // without a check.
        const std::string label = labels.empty() ? text + " answer " + std::to_string(i) : labels[i - 1];
        answers.push_back({{"label", label}, {"isCorrect", i == right}});
    }
    return {{"question", text},
            {"answers", answers},
            {"correctFeedback", "Right about " + text},
            {"incorrectFeedback", "Wrong about " + text}};
}

/// A bank whose rounds hold exactly the questions they ask.
nlohmann::json smallBank() {
    nlohmann::json bank = nlohmann::json::array();
    for (int r = 1; r <= 3; ++r) {
        // These counts must match what the game asks in each round: 5, 7 and 10. With nothing to
        // spare, every question of the bank comes up when its round is played.
        const int count = r == 1 ? 5 : r == 2 ? 7 : 10;
        nlohmann::json round = nlohmann::json::array();
        for (int q = 1; q <= count; ++q)
            round.push_back(question("R" + std::to_string(r) + "Q" + std::to_string(q), 2));
        bank.push_back(round);
    }
    return bank;
}

// Fixture for the question scene. Each startRound() replaces the whole app, so one test can play
// several independent rounds; anything obtained from the earlier scene must not be used after
// that. Timing helpers assume the scene's own durations, so a changed animation length has to be
// followed here.
class QuestionRound : public ::testing::Test {
protected:
    /// Plays from "Play" (round 1) or from the interim of round `round`, up to the first question.
    void startRound(int round = 1, const nlohmann::json* bank = nullptr, Device device = kIphone5) {
        app = std::make_unique<AppHarness>(device);
        if (bank) {
            // The builder owns its own copy, so it does not depend on how long the caller's bank
            // lives. It is registered before start(), and for English only.
            const nlohmann::json copy = *bank;
            app->ctx().modules.registerBuilder("etc.config.questions.languages.english",
                                               [copy] { return copy; });
        }
        (*app)->start();
        (*app)->advance(1000);
        // Round 1 takes the user's way in. Later rounds jump straight to the interim, so the keys
        // that earlier rounds would have written, such as score_1, are not there.
        if (round == 1) {
            ASSERT_TRUE((*app)->tapText("Play"));
        } else {
            // The interim reads its round from this key, so it has to be set before the scene
            // change; without it the interim announces round 1.
            app->ctx().gamestate.set("currRound", round);
            ASSERT_TRUE((*app)->rt().scenes.gotoScene(kInterim, {Slide::Left, 500, {}}));
        }
        (*app)->advance(2000 + 500 + 100);  // the announcement, then the slide into the questions
        // The helpers below that use scene() rely on this: the question scene must be the one on
        // screen.
        ASSERT_EQ((*app)->scene(), kQuestions);
    }
    // Looked up on every call because a restart builds a new scene. The cast is unchecked, so call
    // this only while the question scene exists, not after the round has moved on to the interim.
    QuestionScene& scene() { return static_cast<QuestionScene&>(*(*app)->rt().scenes.find(kQuestions)); }
    std::string title() { return app->ctx().globals.navigationBar->title()->text(); }
    // The default of -1 tells a score that was never written from a real 0, so expecting 0 also
    // proves that the scene has set the key.
    int score(int round = 1) {
        return app->ctx().gamestate.get("score_" + std::to_string(round), -1).get<int>();
    }
    /// The slot of the current question's right (or a wrong) answer.
    int slotWhere(bool right) {
        // Answers are shuffled, so tests find a slot by its correctness instead of assuming one.
        // Hidden cards are skipped, since an empty answer cannot be chosen. 0 means no match and
        // is not a valid slot.
        for (int s = 1; s <= 4; ++s)
            if (scene().card(s).isCorrect == right && scene().card(s).group->isVisible) return s;
        return 0;
    }
    // Taps the card whether or not the scene is accepting answers, which lets tests check that an
    // early or late tap is ignored.
    void release(int slot) { (*app)->tapNode(*scene().card(slot).button); }
    /// Chooses, reads the feedback, dismisses it and waits for the next question.
    void answer(bool right) {
        // The first wait is 750 ms of reveal, 500 ms for the panel to slide in and 50 ms of slack.
        // The second, 1300 ms, covers the panel leaving and the cards turning. Nothing touches the
        // scene after that, so this also works for the last question, when the round may already
        // be leaving.
        release(slotWhere(right));
        (*app)->advance(750 + 500 + 50);
        ASSERT_TRUE((*app)->tapText("Okay"));
        (*app)->advance(500 + 500 + 250 + 50);
    }
    // The harness has its own arrow operator that reaches the running app, hence (*app)-> for the
    // app and app-> for the harness's members such as ctx() and documents().
    std::unique_ptr<AppHarness> app;
};

TEST_F(QuestionRound, EachRoundAsksItsNumberOfQuestionsAndCountsThemInTheTitle) {
    const nlohmann::json bank = smallBank();
    for (auto [round, asked] : {std::pair{1, 5}, std::pair{2, 7}, std::pair{3, 10}}) {
        SCOPED_TRACE(round);
        startRound(round, &bank);
        for (int k = 1; k <= asked; ++k) {
            EXPECT_EQ(title(), "Question " + std::to_string(k) + "/" + std::to_string(asked));
            EXPECT_EQ(scene().current(), k);
            // Only even-numbered questions are answered right, so the score is the halved count
            // rounded down: 2 of 5, 3 of 7 and 5 of 10.
            answer(k % 2 == 0);
        }
        EXPECT_EQ(score(round), asked / 2);
        (*app)->advance(100);
        EXPECT_EQ((*app)->scene(), kInterim);
        EXPECT_TRUE((*app)->showsText("Mini-game " + std::to_string(round)));
    }
}

TEST_F(QuestionRound, RightAnswerScoresAtTheReleaseAndFeedbackFollowsAfter750ms) {
    startRound();
    EXPECT_EQ(score(), 0);
    const int right = slotWhere(true);
    // Read before the release, while question 1 is current; playOrder() is indexed from 0,
    // current() counts from 1.
    const std::string feedback = scene().playOrder()[0].correctFeedback;
    release(right);
    EXPECT_EQ(score(), 1);  // before any reveal
    EXPECT_FALSE(scene().accepting());
    (*app)->advance(720);  // whole frames: 733 ms
    EXPECT_FALSE((*app)->showsText(feedback));
    EXPECT_TRUE(scene().timer()->isVisible);
    (*app)->advance(20);  // 767 ms
    // The checks at 733 and 767 ms bracket the 750 ms mark: the panel appears and the timer goes
    // between them.
    EXPECT_TRUE(scene().panel()->isVisible);
    EXPECT_FALSE(scene().timer()->isVisible);
    (*app)->advance(500);
    EXPECT_TRUE((*app)->showsText(feedback));
    // At x = 0 the panel has finished its 500 ms slide.
    EXPECT_FLOAT_EQ(scene().panel()->x, 0);
}

TEST_F(QuestionRound, ReleasesDuringRevealFeedbackAndChangeDoNothing) {
    startRound();
    const int wrong = slotWhere(false), right = slotWhere(true);
    release(wrong);
    // The waits add up to 100 and 800 ms after the wrong answer, one on each side of the 750 ms at
    // which feedback starts.
    for (double wait : {100.0, 700.0}) {  // during the reveal, then with the feedback up
        (*app)->advance(wait);
        release(right);
        EXPECT_EQ(score(), 0);
    }
    ASSERT_TRUE((*app)->tapText("Okay"));
    (*app)->advance(600);  // the cards are turning
    EXPECT_EQ(scene().current(), 2);
    EXPECT_FALSE(scene().accepting());
    // All four slots are tried, so the right one is among them wherever the shuffle put it; a
    // score still at 0 shows that none counted.
    release(1), release(2), release(3), release(4);
    EXPECT_EQ(score(), 0);
    (*app)->advance(700);
    EXPECT_TRUE(scene().accepting());  // rebuilt: now it counts
}

TEST_F(QuestionRound, TimedOutQuestionScoresNothingShowsNoFeedbackAndTheNextGetsFullTime) {
    startRound();
    const std::string feedback = scene().playOrder()[0].incorrectFeedback;
    (*app)->advance(30000 - 600 - 2 * kFrame);
    EXPECT_EQ(scene().current(), 1);
    // The bar's scale is the share of time left, so more than 0.01 of 30 s means over 300 ms
    // remain.
    EXPECT_GT(scene().timer()->bar()->xScale, 0.01f);
    (*app)->advance(600 + 4 * kFrame);  // time is up
    // The two waits together end two frames past 30 s from the end of startRound(), enough for the
    // time-up but too little for the next question to lose visible time.
    EXPECT_EQ(scene().current(), 2);
    EXPECT_EQ(title(), "Question 2/5");
    EXPECT_NEAR(scene().timer()->bar()->xScale, 1, 0.01);  // a full 30 s again
    EXPECT_FALSE(scene().panel()->isVisible);
    EXPECT_FALSE((*app)->showsText(feedback));
    EXPECT_EQ(score(), 0);
    (*app)->advance(800);
    EXPECT_TRUE(scene().accepting());
}

TEST_F(QuestionRound, TimeUpIsShownOverTheQuestionCardUntilTheNextQuestionCanBeAnswered) {
    startRound();
    EXPECT_FALSE((*app)->showsText("Time's up!"));
    (*app)->advance(29000);
    // Steps one frame at a time to stop on the very frame of the change, so the banner is checked
    // as it appears. The cap of 120 frames, about 2 s, keeps a missing time-up from looping
    // forever; the assertion after it tells the two endings apart.
    for (int f = 0; f < 120 && scene().current() == 1; ++f) (*app)->advance(kFrame);  // to the time-up
    ASSERT_EQ(scene().current(), 2);
    const auto banner = (*app)->findText("Time's up!");
    ASSERT_TRUE(banner && banner->effectivelyVisible());
    const Bounds b = banner->contentBounds(), card = scene().questionCard().image->contentBounds();
    EXPECT_GE(b.xMin, card.xMin);
    EXPECT_LE(b.xMax, card.xMax);
    EXPECT_GT(b.yMin, card.yMin);
    EXPECT_LT(b.yMax, card.yMax);
    (*app)->advance(400);  // the cards are still turning
    EXPECT_TRUE((*app)->showsText("Time's up!"));
    EXPECT_FALSE(scene().accepting());
    (*app)->advance(100 + 2 * kFrame);  // rebuilt: the new question is there to read
    EXPECT_TRUE(scene().accepting());
    EXPECT_FALSE((*app)->showsText("Time's up!"));
    answer(true);  // an answered question is no time-up
    release(slotWhere(false));
    // Covers about 3.3 s in steps of 33 ms. Step 60 falls about 2 s after the release, when the
    // feedback is fully in, and the remaining steps watch the change to the next question.
    for (int step = 0; step < 100; ++step) {
        (*app)->advance(2 * kFrame);
        ASSERT_FALSE((*app)->showsText("Time's up!")) << "at step " << step;
        if (step == 60) {
            ASSERT_TRUE((*app)->tapText("Okay"));
        }
    }
}

TEST_F(QuestionRound, LastQuestionTimingOutLeadsToTheMiniGameAtOnceAndUnlocksItWithNoPoint) {
    startRound();
    for (int k = 1; k <= 4; ++k) answer(false);
    ASSERT_EQ(scene().current(), 5);
    // The file must not exist while the last question is still open; reading it then gives an
    // empty result.
    EXPECT_FALSE(files::readJson(app->documents() / "unlockedMinigames.json"));
    (*app)->advance(30000 + 2 * kFrame);
    EXPECT_EQ(score(), 0);
    // Checked before the slide has run, so the unlock is saved at the time-up itself and does not
    // depend on the score. All three keys are written, with only the game of the finished round
    // true.
    EXPECT_EQ(*files::readJson(app->documents() / "unlockedMinigames.json"),
              nlohmann::json({{"game_1", true}, {"game_2", false}, {"game_3", false}}));
    (*app)->advance(600);
    EXPECT_EQ((*app)->scene(), kInterim);
}

TEST_F(QuestionRound, QuitDuringTheFeedbackReturnsToTheMenuAndUnlocksNothing) {
    startRound();
    release(slotWhere(true));
    (*app)->advance(1300);
    auto& bar = *app->ctx().globals.navigationBar;
    EXPECT_TRUE((*app)->showsText("Quit"));
    (*app)->tapNode(*bar.backButton());
    (*app)->advance(600);
    EXPECT_EQ((*app)->scene(), kMainMenu);
    EXPECT_TRUE((*app)->showsText("Play"));  // no entry animation
    (*app)->advance(60000);                  // nothing of the round goes on
    // A minute is twice a question's countdown, so a timer or a feedback step that outlived the
    // scene would have shown its effect by now.
    EXPECT_FALSE(files::readJson(app->documents() / "unlockedMinigames.json"));
    EXPECT_EQ((*app)->scene(), kMainMenu);
}

TEST_F(QuestionRound, WrappedAnswerIsTappedByItsWholeText) {
    nlohmann::json bank = smallBank();
    const std::string longLabel = "An answer long enough to wrap over several lines of its card";
    // Every question of the round gets the same content, so the test does not depend on which one
    // is asked first.
    for (auto& q : bank[0]) q = question("Q", 3, {"One", "Two", longLabel, "Four"});
    startRound(1, &bank);
    const int slot = slotWhere(true);
    // Guards the premise: if the label fitted on one line, the tap below would prove nothing about
    // wrapped text.
    ASSERT_GT(scene().card(slot).text->lineCount(), 1);
    ASSERT_TRUE((*app)->tapText(longLabel));
    EXPECT_EQ(score(), 1);
}

TEST_F(QuestionRound, EmptySlotShowsNoCardAndLongLabelsUseTheSmallSize) {
    nlohmann::json bank = smallBank();
    // The two lengths sit on either side of the limit: 76 characters get size 10, 75 still get 13.
    const std::string long76(76, 'x'), just75(75, 'y');
    for (auto& q : bank[0]) q = question("Q", 1, {"First", long76, "", just75});
    startRound(1, &bank);
    for (int k = 0; k < 2; ++k) {  // the sizes are set anew for the next question too
        EXPECT_FALSE(scene().card(3).group->isVisible);
        EXPECT_EQ(scene().card(1).text->text(), "First");  // no shuffle with an empty slot
        EXPECT_EQ(scene().card(2).text->style().size, 10);
        EXPECT_EQ(scene().card(4).text->style().size, 13);
        EXPECT_EQ(scene().card(1).text->style().size, 13);
        answer(true);
    }
}

TEST_F(QuestionRound, SeededGameIsReproducibleAndAnswersAreShuffledPerQuestion) {
    auto orderOf = [this] {
        // Pairs each question with its first answer, so the comparison notices a change in the
        // order of questions and in the shuffle of answers.
        std::vector<std::string> out;
        for (const auto& q : scene().playOrder()) out.push_back(q.question + "|" + q.answers[0].label);
        return out;
    };
    startRound();
    const auto first = orderOf();
    startRound();
    EXPECT_EQ(orderOf(), first);  // the same seed, the same game
    // Collects the zero-based position of the right answer in each question; more than one
    // distinct value shows that the position varies.
    std::set<long> rightSlots;
    for (const auto& q : scene().playOrder())
        rightSlots.insert(
            std::find_if(q.answers.begin(), q.answers.end(), [](const auto& a) { return a.isCorrect; }) -
            q.answers.begin());
    EXPECT_GT(rightSlots.size(), 1u) << "the right answer should not always sit in one slot";
}

// Every answer of every language's bank, at the size its card gives it, keeps
// clear of the rim drawn 4 units inside the card's face (the face's lip takes
// the card's bottom 4 units): a line that touches the rim looks spilt.
TEST(AnswerCards, EveryLabelOfEveryBankStaysInsideTheCardsRimOnEveryDevice) {
    using appdata::questions::AnswerCard;
    constexpr float kRim = 4, kLip = 4, kClear = 4;
    const char* languages[] = {"english",    "german",  "french",   "dutch",  "italian",
                               "portuguese", "spanish", "japanese", "chinese"};
    for (const Device& device : {kIphone, kIphone5, kIpad}) {
        AppHarness app(device);
        app->start();
        app->advance(100);
        auto& ctx = app.ctx();
        SCOPED_TRACE(ctx.globals.DEVICE);
        const auto s = appdata::questions::cardSizes(ctx);
        GroupPtr parent = ctx.rt.display.newGroup(&app->rt().stage.root());
        const float cx = ctx.globals.halfW, cy = ctx.globals.halfH;
        // One card at the centre of the screen takes all labels in turn through fill(), so a size
        // set for a long label must not stick to the next one.
        AnswerCard card(ctx, *parent, cx, cy, 1, [](int) {});
        // The margins add up to 8 units at the left, right and top (rim 4, clearance 4) and 12 at
        // the bottom, where the lip takes 4 more.
        const Bounds inside{cx - s.answerW / 2 + kRim + kClear, cy - s.answerH / 2 + kRim + kClear,
                            cx + s.answerW / 2 - kRim - kClear, cy + s.answerH / 2 - kLip - kRim - kClear,
                            false};
        int checked = 0;
        for (const char* language : languages) {
            const auto bank = ctx.modules.load(std::string("etc.config.questions.languages.") + language);
            for (int round = 1; round <= 3; ++round)
                for (const auto& q : appdata::questions::readRound(*bank, round))
                    for (const auto& a : q.answers) {
                        if (a.label.empty()) continue;
                        card.fill(a);
                        const Bounds t = card.text->contentBounds();
                        // A label laid out to no lines at all could slip through the bounds check,
                        // so it is ruled out first.
                        ASSERT_GT(card.text->lineCount(), 0) << a.label;
                        EXPECT_TRUE(t.xMin >= inside.xMin && t.xMax <= inside.xMax && t.yMin >= inside.yMin &&
                                    t.yMax <= inside.yMax)
                            << language << " \"" << a.label << "\" at " << card.text->style().size << ": "
                            << t.xMin << ".." << t.xMax << " x " << t.yMin << ".." << t.yMax << ", "
                            << card.text->lineCount() << " lines";
                        ++checked;
                    }
        }
        // The counter starts anew for each device, so each must see more than 900 labels, an
        // average of over 100 per language; otherwise the loops could pass by checking next to
        // nothing.
        EXPECT_GT(checked, 9 * 100);  // the banks were read
        parent->removeSelf();
    }
}

TEST(Interim, AnnouncesTheRoundOrTheMiniGameAndMovesOnTwoSecondsAfterItsCreation) {
    for (bool gameBuilds : {true, false}) {
        SCOPED_TRACE(gameBuilds);
        AppHarness app;
        app->start();
        app->advance(1000);
        auto& ctx = app.ctx();
        // Puts a builder that returns null in place of round 2's mini-game, so the interim's
        // attempt to move on fails.
        if (!gameBuilds)
            app->rt().scenes.registerScene("appdata.main.minigames.mix_sample",
                                           [] { return std::unique_ptr<Scene>(); });
        ctx.gamestate.set("currRound", 2);
        ASSERT_TRUE(app->rt().scenes.gotoScene(kInterim, {Slide::Left, 500, {{"interimType", "Minigame"}}}));
        app->advance(600);
        EXPECT_TRUE(app->showsText("Mini-game 2"));
        EXPECT_EQ(ctx.globals.navigationBar->title()->text(), "Mini-game 2");
        EXPECT_FALSE(ctx.globals.navigationBar->backGroup()->isVisible);
        // With the 600 ms before, this stops two frames short of 2000 ms from the scene change.
        // The next wait passes that mark by two frames and leaves 600 ms for the 500 ms slide.
        app->advance(1400 - 2 * kFrame);
        EXPECT_EQ(app->scene(), kInterim);  // 2000 ms after creation, not after the entry
        app->advance(4 * kFrame + 600);
        if (gameBuilds) {
            EXPECT_EQ(app->scene(), "appdata.main.minigames.mix_sample");
        } else {
            // Never stuck on a screen without a way out.
            EXPECT_TRUE(app.logged("Interim: cannot open appdata.main.minigames.mix_sample"));
            EXPECT_EQ(app->scene(), kMainMenu);
        }
    }
}

TEST(Interim, AnnouncementReplacesEveryCapitalX) {
    AppHarness app;
    app->start();
    app->advance(1000);
    auto& ctx = app.ctx();
    // Replaces the whole table with a single entry, so ROUND_X has a text with two X to replace
    // and the mini-game key has no translation.
    ctx.globals.TRANSLATIONS = std::make_shared<const nlohmann::json>(
        nlohmann::json{{"lookup", {{"ROUND_X", {{"english", "Round X of X"}}}}}});
    using appdata::questions::Interim;
    EXPECT_EQ(Interim::announcement(ctx, false, 2), "Round 2 of 2");
    EXPECT_EQ(Interim::announcement(ctx, true, 3), "MINIGAME_3");  // no entry: the key itself, X replaced
    // The fallback to round 1 is only tested if nothing has set the round, so that is made sure of
    // first.
    ASSERT_FALSE(ctx.gamestate.has("currRound"));
    ASSERT_TRUE(app->rt().scenes.gotoScene(kInterim, {Slide::Left, 500, {}}));  // no parameter, no round
    app->advance(600);
    EXPECT_TRUE(app->showsText("Round 1 of 1"));
}

TEST(Countdown, PausesResetsAndSendsTimeUpOnlyWhenARunCompletes) {
    AppHarness app;
    app->start();
    app->advance(100);
    auto& ctx = app.ctx();
    Lifetime owner(ctx.rt.lifetimes());
    int timeUps = 0;
    owner.listen(appdata::events::timeUp, [&] { ++timeUps; });
    // The last argument is the run's length in seconds. The countdown starts by itself: after 1000
    // ms of 2 s the bar stands at half.
    auto c = appdata::countdown::create(ctx, owner, ctx.rt.stage.root(), 160, 500, 2);
    app->advance(1000);
    EXPECT_NEAR(c->bar()->xScale, 0.5, 0.02);
    c->pause();
    app->advance(5000);
    EXPECT_NEAR(c->bar()->xScale, 0.5, 0.02);  // frozen, and no time-up
    EXPECT_EQ(timeUps, 0);
    // A reset refills the bar and also ends the pause, so the run that follows completes after a
    // full 2 s, not after the second that was left.
    c->reset();
    EXPECT_FLOAT_EQ(c->bar()->xScale, 1);
    c->hideText();
    app->advance(2000 + kFrame);
    EXPECT_EQ(timeUps, 1);
    // A completed run hides the bar, and the next reset brings it back.
    EXPECT_FALSE(c->bar()->isVisible);
    EXPECT_FALSE(c->label()->isVisible);
    c->reset();
    EXPECT_TRUE(c->bar()->isVisible);
    app->advance(500);
    c->reset();  // during a run: no time-up
    app->advance(1000);
    EXPECT_EQ(timeUps, 1);
    c->destroy();
    // The run restarted above has 1000 ms to go, so 3000 ms would complete it if destroy() had not
    // stopped it.
    app->advance(3000);
    EXPECT_EQ(timeUps, 1);
}

}  // namespace
}  // namespace oxyra::testing
