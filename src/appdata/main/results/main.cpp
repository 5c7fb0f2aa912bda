/*
 * Turns the stored records of the round just played, or the parameters of a weak-topic round, into
 * a ScoreFrame and the way onward. create saves what the round leaves behind, then builds the
 * frame, so it has to run before onEntered, which uses frame_. The frame's buttons stay disabled
 * until the gauge started by onEntered has finished. practice_, weak_ and round_, set in create,
 * decide the title, the review link and where nextRound leads.
 */
#include "appdata/main/results/main.hpp"

#include <algorithm>

#include "appdata/common/answer_log.hpp"
#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/history.hpp"
#include "appdata/common/keys.hpp"

namespace oxyra::appdata::results {

// Dividing by 2.0 keeps the half of an odd M: 2 out of 5 is below 2.5 and gives "practice3", where
// whole-number division would give "practice2". Exactly half, 3 out of 6, is "practice2".
const char* ResultsScene::verdict(double m, int M) {
    if (m >= M) return "practice1";
    if (m < M / 2.0) return "practice3";
    return "practice2";
}

void ResultsScene::create(const Params& params) {
    namespace records = game_records;
    practice_ = param<bool>(params, "practiceMode", false);
    weak_ = practice_ && param<bool>(params, "weakTopics", false);
    round_ = records::currentRound(ctx);
    const int s = records::wholeOr(ctx, keys::score(round_), 0);
    const int N = records::questionsInRound(ctx, round_);
    const double m = records::numberOr(ctx, keys::minigame(round_), 0);
    const int M = records::maxMiniGameScore(round_);

    std::string time = "00:00";
    if (!practice_) time = helper::getTimeAsStr(records::storeRoundTime(ctx, round_));
    const bool last = !practice_ && round_ == ctx.app.totalMinigames;
    // The totals are saved before the player sees them: nothing done here later changes them.
    if (last) {
        const records::GameTotals totals = records::makeGameTotals(ctx);
        records::addToScoreboard(ctx, totals);
        history::append(ctx, history::entryFor(ctx, totals));
    }

    ctx.globals.navigationBar->update({.backBtnVisible = false});
    helper::addBg(ctx, view(), 255);

    FrameContent c;
    c.header = ScoreFrame::headerPicture(ctx, practice_ && !weak_ ? verdict(m, M) : "totalscore");
    // In plain practice the gauge stays unset, so runGauge calls back at once and the buttons work
    // as soon as the scene is entered.
    if (!practice_) c.gauge = records::percent(s, N);
    c.played = practice_ ? "-/-" : std::to_string(s) + "/" + std::to_string(N);
    c.time = practice_ ? "--:--" : time;
    c.stars = m, c.starPlaces = M;
    if (weak_) {
        // No mini-game was played: the star row stays empty.
        const int right = std::max(0, param<int>(params, "right", 0)),
                  asked = std::max(0, param<int>(params, "asked", 0));
        c.gauge = records::percent(right, asked);
        c.played = std::to_string(right) + "/" + std::to_string(asked);
        c.stars = 0, c.starPlaces = 0;
    }
    c.starSize = 44, c.starStep = 44 + 5;
    frame_ = std::make_unique<ScoreFrame>(ctx, view(), c);

    const auto& tr = ctx.app.transitions;
    // After the last round this is the sole button, so nextRound is not reached and the current
    // round keeps its number; the overall scene's certificate button puts it back to 1.
    if (last) {
        frame_->addButton(ScoreFrame::Slot::Wide, "Overall Scores", [this, &tr] {
            return leaveTo(ctx, AppConfig::Scenes::resultsOverall,
                           {tr.scenes.default_, tr.duration.sceneDefault});
        });
        return;
    }
    frame_->addButton(ScoreFrame::Slot::Left, "Main Menu", [this, &tr] {
        return leaveTo(ctx, AppConfig::Scenes::mainMenu,
                       {tr.scenes.back, tr.duration.sceneBack, {{"doTransitions", false}}});
    });
    frame_->addButton(ScoreFrame::Slot::Right, practice_ ? "Practice Menu" : "Next Round",
                      [this] { return nextRound(); });
}

// A weak-topic round returns before currRound is touched, so it does not move the player's place.
// Otherwise the number wraps: with 3 rounds, 2 leads to 3 and 3 to 1. It is worked out from
// round_, which stays as it is, so pressing again after a failed scene change sets the same
// number.
bool ResultsScene::nextRound() {
    const auto& tr = ctx.app.transitions;
    if (weak_) return leaveTo(ctx, AppConfig::Scenes::practice, {tr.scenes.back, tr.duration.sceneDefault});
    const int next = round_ + 1 > ctx.app.totalMinigames ? 1 : round_ + 1;
    ctx.gamestate.set(keys::currRound, next);
    if (practice_)
        return leaveTo(ctx, AppConfig::Scenes::practice, {tr.scenes.back, tr.duration.sceneDefault});
    return leaveTo(ctx, AppConfig::Scenes::questionInterim, {tr.scenes.default_, tr.duration.sceneDefault});
}

BarState ResultsScene::bar() const {
    if (weak_) return {.title = helper::L(ctx, "Practice Results"), .link = reviewLink(ctx, id(), 0)};
    if (practice_) return {.title = helper::L(ctx, "Practice Results")};
    std::string title = helper::L(ctx, "ROUND_X_RESULTS");
    const std::string n = std::to_string(round_);
    // Each X in the translated title is replaced; the loop ends because the digits put in contain
    // no X.
    for (std::size_t at; (at = title.find('X')) != std::string::npos;) title.replace(at, 1, n);
    return {.title = title, .link = reviewLink(ctx, id(), round_)};
}

void ResultsScene::onEntered(const Params&) {
    if (gaugeStarted_) return;
    gaugeStarted_ = true;
    frame_->runGauge(lifetime(), [this] { frame_->setButtonsEnabled(true); });
}

void ResultsScene::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

}  // namespace oxyra::appdata::results
