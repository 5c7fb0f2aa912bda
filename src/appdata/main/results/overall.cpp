/*
 * Shows the totals of the last finished game in a ScoreFrame and saves nothing itself. create
 * reads the totals and builds the frame, which onEntered needs; onEntered then runs the gauge, and
 * the end of the gauge enables the buttons.
 */
#include "appdata/main/results/overall.hpp"

#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/keys.hpp"

namespace oxyra::appdata::results {

void OverallScene::create(const Params&) {
    namespace records = game_records;
    // Without a finished game every field reads 0.
    const records::GameTotals t = records::lastGameScores(ctx).value_or(records::GameTotals{});

    ctx.globals.navigationBar->update({.backBtnVisible = false});
    helper::addBg(ctx, view(), 255);

    FrameContent c;
    c.header = ScoreFrame::headerPicture(ctx, "totalscore");
    c.gauge = t.scorePc;
    c.played = std::to_string(t.score) + "/" + std::to_string(t.numQuestions);
    c.time = t.time;
    c.stars = t.minigameScore, c.starPlaces = records::maxGameStars();
    c.starSize = 30, c.starStep = 30;
    frame_ = std::make_unique<ScoreFrame>(ctx, view(), c);

    // The button actions run after create has returned; tr refers to the transitions reached
    // through ctx, not to a local copy, so they may hold it by reference.
    const auto& tr = ctx.app.transitions;
    frame_->addButton(ScoreFrame::Slot::Left, "Main Menu", [this, &tr] {
        return leaveTo(ctx, AppConfig::Scenes::mainMenu,
                       {tr.scenes.back, tr.duration.sceneBack, {{"doTransitions", false}}});
    });
    frame_->addButton(ScoreFrame::Slot::Right, "My Certificate", [this, &tr] {
        // The last round's results leave currRound at that round, so it is set back to 1 before
        // the certificate opens.
        ctx.gamestate.set(keys::currRound, 1);
        return leaveTo(ctx, AppConfig::Scenes::certificate, {tr.scenes.default_, tr.duration.sceneDefault});
    });
}

BarState OverallScene::bar() const {
    return {.title = ctx.app.titles.resultsOverall, .link = reviewLink(ctx, id(), 0)};
}

void OverallScene::onEntered(const Params&) {
    // Running the gauge again would push the pusher on from where it stopped.
    if (gaugeStarted_) return;
    gaugeStarted_ = true;
    frame_->runGauge(lifetime(), [this] { frame_->setButtonsEnabled(true); });
}

void OverallScene::onExiting() { ctx.globals.navigationBar->fadeTitle(); }

}  // namespace oxyra::appdata::results
