/*
 * Plays one round as a chain of callbacks. create draws the questions and builds the view, and
 * onEntered starts the countdown and opens the first question. A choice or a time-up closes the
 * question; advance then turns the cards to the next one, flipDone counts the turns, and rebuild
 * puts fresh cards in place and opens it. accepting_ guards the open question, while chosen_ and
 * flips_ carry what one change needs until rebuild clears them. Tweens and timers go into
 * pending_, so that leaving can cancel them.
 */
#include "appdata/main/questions/main.hpp"

#include "appdata/common/answer_log.hpp"
#include "appdata/common/events.hpp"
#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/history.hpp"
#include "appdata/common/keys.hpp"
#include "appdata/main/questions/time_up_banner.hpp"
#include "appdata/main/questions/weak_topics.hpp"

namespace oxyra::appdata::questions {

namespace {
using Scenes = etc::config::AppConfig::Scenes;
constexpr double kCountdownSeconds = 30;
/// The feedback panel waits for the reveal: the flip and a quarter second.
constexpr double kFeedbackDelay = 750;
}  // namespace

// ---- building ----------------------------------------------------------------

void QuestionScene::create(const Params& params) {
    helper::addBg(ctx, view(), 255);
    weak_ = param<bool>(params, "weakTopics", false);
    const nlohmann::json round = ctx.gamestate.get(keys::currRound, 1);
    // A stored number outside the range is pulled to its nearest end, so 0 plays round 1; a value
    // that is no integer also plays round 1.
    n_ = round.is_number_integer() ? std::clamp(round.get<int>(), 1, ctx.app.totalMinigames) : 1;
    const auto total = ctx.app.totalQuestionsPerRound.find("round_" + std::to_string(n_));
    N_ = total == ctx.app.totalQuestionsPerRound.end() ? 0 : total->second;

    // A seed given at launch makes a whole game reproducible; otherwise each
    // round draws from the clock, as a phone would.
    if (!rt().random.pinned()) rt().random.seed(static_cast<std::uint64_t>(rt().clock.seconds()));
    const auto bank = ctx.modules.load("etc.config.questions.languages." + helper::getLanguage(ctx));
    if (weak_) {
        drawWeakTopicRound(*bank);
    } else {
        order_ = readRound(*bank, n_);
        shuffleRound(order_, rt().random);
    }
    // N_ may not exceed the questions at hand, since question(k) indexes order_ unchecked. If 10
    // are wanted and the bank holds 7, the title counts to 7 and the round ends there. Surplus
    // questions are simply not asked.
    if (static_cast<int>(order_.size()) < N_) {
        ctx.log("Question bank round " + std::to_string(n_) + " holds only " + std::to_string(order_.size()) +
                " questions");
        N_ = static_cast<int>(order_.size());
    }

    // The cards get a group of their own so that rebuild can replace them without disturbing the
    // banner and panel made after it.
    cards_ = rt().display.newGroup(&view());
    cardsTop_ = ctx.globals.navigationBar->height() + 10;
    if (N_ > 0) buildCards();
    setButtonsEnabled(false);
    const CardSizes s = cardSizes(ctx);
    timeUpBanner_ =
        newTimeUpBanner(ctx, view(), 10 + s.questionW / 2, cardsTop_ + s.questionH / 2, s.questionW);
    buildPanel();

    if (weak_) return;  // practice leaves the game's keys alone
    // choose adds to this key and reads it as an integer, so it must start at 0 before the first
    // question opens.
    ctx.gamestate.set(keys::score(n_), 0);
    ctx.gamestate.set(keys::timeStart(n_), rt().clock.seconds());
}

// Ranks the topics by their recent shares, then draws the questions from the whole bank. N_ is set
// to the full length here; create lowers it afterwards if fewer were found.
void QuestionScene::drawWeakTopicRound(const nlohmann::json& bank) {
    const std::vector<Question> all = wholeBank(bank, ctx.app.totalMinigames);
    const std::vector<std::string> topics = weakTopics(history::recentShares(history::load(ctx)), all);
    order_ = weakTopicRound(all, topics, rt().random);
    N_ = static_cast<int>(kWeakTopicQuestions);
    std::string names;
    for (const auto& t : topics) names += (names.empty() ? "" : ", ") + t;
    ctx.log("Weak topics: " + names);
    answer_log::clear(ctx);  // the review after it shows this round alone
}

// Builds the cards for question k_, unturned and with the text already in place. Both create and
// rebuild use it, so k_ must be current beforehand.
void QuestionScene::buildCards() {
    const CardSizes s = cardSizes(ctx);
    questionCard_ = std::make_unique<QuestionCard>(ctx, *cards_, 10, cardsTop_, question(k_).question);
    const float top = cardsTop_ + s.questionH + 10;
    for (int i = 0; i < 4; ++i) {
        // Slots run 1, 2 in the upper row and 3, 4 in the lower: i % 2 picks the column and i / 2
        // the row. With answers 145 wide the centres lie at 82.5 and 237.5, and the right edge at
        // 310 meets that of the 300 wide question card.
        const float cx = 10 + s.answerW / 2 + static_cast<float>(i % 2) * (s.answerW + 10);
        const float cy = top + s.answerH / 2 + static_cast<float>(i / 2) * (s.answerH + 10);
        auto& card = answers_[static_cast<std::size_t>(i)];
        card = std::make_unique<AnswerCard>(ctx, *cards_, cx, cy, i + 1, [this](int slot) { choose(slot); });
        card->fill(question(k_).answers[static_cast<std::size_t>(i)]);
    }
}

void QuestionScene::buildPanel() {
    Display& d = rt().display;
    const CardSizes s = cardSizes(ctx);
    const float H = ctx.globals.H;
    const float height = H - (helper::isTall(ctx) ? 102 : 104);
    panel_ = d.newGroup(&view());
    auto back = d.newRect(panel_.get(), 10, cardsTop_, s.questionW, height, ctx.app.colours.white.color());
    back->anchorX = back->anchorY = 0;
    const auto& fonts = ctx.app.fonts;
    feedback_ = d.newText(panel_.get(),
                          {"", fonts.imagoMed, fonts.sizes.feedback, s.questionW - 20, TextAlign::Center},
                          ctx.app.colours.black.color());
    feedback_->x = ctx.globals.halfW, feedback_->y = ctx.globals.halfH - 60;
    // The button disables itself before dispatching, as a second release would start another
    // dismissal and advance twice, skipping a question.
    okay_ = helper::newSmallButton(ctx, *panel_, "Okay", [this] {
        okay_->setEnabled(false);
        rt().events.dispatch(events::dismissFeedback);
    });
    okay_->x = ctx.globals.halfW, okay_->y = cardsTop_ + height - 20 - 30;
    okay_->setEnabled(false);
    panel_->isVisible = false;
}

std::string QuestionScene::titleFor(int k) const {
    return helper::L(ctx, "Question") + " " + std::to_string(k) + "/" + std::to_string(N_);
}

BarState QuestionScene::bar() const {
    return {
        .title = titleFor(1), .backTarget = weak_ ? Scenes::practice : Scenes::mainMenu, .backLabel = "Quit"};
}

void QuestionScene::setButtonsEnabled(bool on) {
    for (auto& card : answers_)
        if (card) card->button->setEnabled(on);
}

// ---- entering and leaving ------------------------------------------------------

void QuestionScene::onEntered(const Params&) {
    // The countdown is made here and not in create, so the slide-in of the scene costs no
    // answering time.
    listen(events::timeUp, [this] { timeUp(); });
    listen(events::doneFlipEvent, [this] { flipDone(); });
    listen(events::dismissFeedback, [this] { dismissed(); });
    countdown_ =
        countdown::create(ctx, lifetime(), view(), ctx.globals.halfW, ctx.globals.H - 22, kCountdownSeconds);
    if (N_ == 0) {
        roundOver();  // nothing to ask
        return;
    }
    accepting_ = true;
    setButtonsEnabled(true);
}

// The pending callbacks capture this scene and its cards, so they are cancelled here, before any
// of them can run on a scene that is going.
void QuestionScene::onExiting() {
    ctx.globals.navigationBar->fadeTitle();
    if (countdown_) countdown_->destroy();
    countdown_.reset();
    pending_.clear();
    accepting_ = false;
}

// ---- a question --------------------------------------------------------------------

void QuestionScene::turn(const GroupPtr& card, const std::shared_ptr<Rect>& overlay, bool vertical,
                         float scale, std::function<void()> halfway) {
    // The card's tween lasts the whole flip, the overlay's first one half of it. InOutQuad is
    // symmetrical, so going from 1 to -1 the scale passes 0 just as the overlay completes; that is
    // when halfway can swap the face unseen. The overlay then fades out during the second half.
    const double flip = ctx.app.transitions.duration.flip;
    TweenProps to;
    (vertical ? to.yScale : to.xScale) = scale;
    pending_.add(tween(card, to, {.time = flip, .easing = Easing::InOutQuad}));
    // Held weakly so that this callback does not keep the overlay of a discarded card alive.
    std::weak_ptr<Rect> weak = overlay;
    pending_.add(
        tween(overlay, {.alpha = 0.25f},
              {.time = flip / 2, .easing = Easing::InQuad, .onComplete = [this, weak, flip, halfway] {
                   if (auto o = weak.lock())
                       pending_.add(tween(o, {.alpha = 0.0f}, {.time = flip / 2, .easing = Easing::OutQuad}));
                   halfway();
               }}));
}

void QuestionScene::choose(int slot) {
    if (!accepting_) return;
    AnswerCard& card = *answers_[static_cast<std::size_t>(slot - 1)];
    // The point counts at the release, before anything is shown.
    if (card.isCorrect && weak_) ++right_;
    if (card.isCorrect && !weak_)
        ctx.gamestate.set(keys::score(n_), ctx.gamestate.get(keys::score(n_), 0).get<int>() + 1);
    accepting_ = false;
    setButtonsEnabled(false);
    // Pausing keeps the run from expiring during the reveal and the feedback; advance starts a new
    // one.
    countdown_->pause();
    chosen_ = slot;
    logAnswer(slot);
    card.highlight->isVisible = true;
    // The card reference stays good because rebuild, which replaces the cards, waits until after
    // the last turn has reported. The icon grows from almost nothing with a negative x scale
    // throughout, which keeps it mirrored for the turned card.
    turn(card.group, card.overlay, false, -1, [this, &card] {
        card.showBack(card.isCorrect);
        pending_.add(tweenFrom(card.icon, {.xScale = -0.01f, .yScale = 0.01f},
                               {.time = ctx.app.transitions.duration.flip / 2, .easing = Easing::OutQuad}));
        rt().events.dispatch(events::doneFlipEvent);
    });
    pending_.add(after(kFeedbackDelay, [this] { showFeedback(); }));
}

void QuestionScene::showFeedback() {
    countdown_->isVisible = false;
    const Question& q = question(k_);
    const bool right = answers_[static_cast<std::size_t>(chosen_ - 1)]->isCorrect;
    feedback_->setText(right ? q.correctFeedback : q.incorrectFeedback);
    okay_->setEnabled(true);
    view().toFront(panel_.get());
    panel_->isVisible = true;
    // The panel's children are placed in screen coordinates, so x 0 is its resting place. It comes
    // in from the right and dismissed sends it out to the left.
    panel_->x = 1.5f * ctx.globals.W;
    pending_.add(tween(panel_, {.x = 0.0f},
                       {.time = ctx.app.transitions.duration.feedback, .easing = Easing::OutQuad}));
}

void QuestionScene::dismissed() {
    // The cards change only once the panel is out, so the turn is not hidden behind it.
    pending_.add(tween(
        panel_, {.x = -1.5f * ctx.globals.W},
        {.time = ctx.app.transitions.duration.feedback, .easing = Easing::OutQuad, .onComplete = [this] {
             panel_->isVisible = false;
             advance();
             // advance may have ended the round and left the scene, and onExiting drops the
             // countdown, hence the check.
             if (countdown_) countdown_->isVisible = true;
         }}));
}

void QuestionScene::timeUp() {
    if (!accepting_) return;  // only an open question can run out
    accepting_ = false;
    // Logged before advance, which moves k_ on. chosen_ is still 0 here, so flipDone will expect
    // four turns.
    logAnswer(0);
    // Without it the next question would turn in unannounced, and a tap meant
    // for the old one would answer a question not yet read. After the last
    // question it goes out with the scene.
    timeUpBanner_->isVisible = true;
    advance();
}

// The round comes from the question and not from n_, because a weak-topic round mixes questions of
// several rounds. For slot 0 the chosen label and the correct flag keep their initial values.
void QuestionScene::logAnswer(int slot) {
    const Question& q = question(k_);
    answer_log::AnsweredQuestion a;
    a.round = q.round;
    a.question = q.question;
    a.feedback = q.incorrectFeedback;
    a.topic = q.topic;
    for (const Answer& answer : q.answers)
        if (answer.isCorrect) a.right = answer.label;
    if (slot > 0) {
        const Answer& chosen = q.answers[static_cast<std::size_t>(slot - 1)];
        a.chosen = chosen.label;
        a.correct = chosen.isCorrect;
    }
    answer_log::add(ctx, a);
}

// ---- the next question -------------------------------------------------------------

void QuestionScene::advance() {
    ++k_;
    if (k_ > N_) {
        roundOver();
        return;
    }
    // The new run starts at once, so the turning of the cards is part of the question's time.
    countdown_->reset();
    ctx.globals.navigationBar->setTitle(titleFor(k_));
    const Question& q = question(k_);
    QuestionCard& qc = *questionCard_;
    // The lambdas may hold q by reference because order_ is not changed after create.
    turn(qc.group, qc.overlay, true, -1, [&qc, &q] {
        qc.text->yScale = -1;  // reads upright on the turned card
        qc.text->setText(q.question);
    });
    for (auto& ptr : answers_) {
        AnswerCard& card = *ptr;
        // The chosen card lies turned and turns back; the others turn over.
        const float to = card.slot == chosen_ ? 1.0f : -1.0f;
        // The text gets the same x scale as its group ends with, and -1 times -1 is 1, so it reads
        // the right way round. fill may hide a card with an empty label or show one again; hidden
        // cards are turned and counted too, so a change always reports four times.
        turn(card.group, card.overlay, false, to, [this, &card, &q, to] {
            card.text->setText("");
            card.text->xScale = to;
            card.clearFace();
            card.fill(q.answers[static_cast<std::size_t>(card.slot - 1)]);
            rt().events.dispatch(events::doneFlipEvent);
        });
    }
}

// After a choice the reveal makes flips_ 1 and the four turns bring it to 5; after a time-out the
// four turns suffice. The further half flip lets the turns finish before the cards are replaced.
void QuestionScene::flipDone() {
    ++flips_;
    // The four turns of a change, and the reveal before them if there was a choice.
    const int expected = chosen_ ? 5 : 4;
    if (flips_ == expected)
        pending_.add(after(ctx.app.transitions.duration.flip * 0.5, [this] { rebuild(); }));
}

// Replaces the turned cards by unturned ones showing the same question, so the next change again
// starts from scale 1. chosen_ is cleared only now, since advance and flipDone needed it, and the
// question opens last, once the new cards stand.
void QuestionScene::rebuild() {
    questionCard_->remove();
    for (auto& card : answers_) card->remove();
    buildCards();
    timeUpBanner_->isVisible = false;
    chosen_ = 0;
    flips_ = 0;
    accepting_ = true;
    setButtonsEnabled(true);
}

// Reached from advance after the last question, or from onEntered when there is none. Practice
// passes its result on as parameters because it stores no score. If the next scene cannot be
// opened, this is logged and the scene stays, accepting no answers.
void QuestionScene::roundOver() {
    accepting_ = false;
    if (weak_) {
        if (!rt().scenes.gotoScene(
                Scenes::results,
                {ctx.app.transitions.scenes.default_,
                 ctx.app.transitions.duration.sceneDefault,
                 {{"practiceMode", true}, {"weakTopics", true}, {"right", right_}, {"asked", N_}}}))
            ctx.log("Questions: cannot open " + std::string(Scenes::results));
        return;
    }
    game_records::unlockMinigame(ctx, n_);
    if (!rt().scenes.gotoScene(Scenes::questionInterim, {ctx.app.transitions.scenes.default_,
                                                         ctx.app.transitions.duration.sceneDefault,
                                                         {{"interimType", "Minigame"}}}))
        ctx.log("Questions: cannot open " + std::string(Scenes::questionInterim));
}

}  // namespace oxyra::appdata::questions
