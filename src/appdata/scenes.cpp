// Every scene of the app, by identifier.
#include "appdata/scenes.hpp"

#include "appdata/common/helper.hpp"
#include "appdata/main/certificate/main.hpp"
#include "appdata/main/course_material/blood_gas.hpp"
#include "appdata/main/course_material/catalogue.hpp"
#include "appdata/main/course_material/content.hpp"
#include "appdata/main/course_material/download.hpp"
#include "appdata/main/course_material/main.hpp"
#include "appdata/main/minigames/maze.hpp"
#include "appdata/main/minigames/mix_sample.hpp"
#include "appdata/main/minigames/take_a_sample.hpp"
#include "appdata/main/practice/main.hpp"
#include "appdata/main/progress/main.hpp"
#include "appdata/main/questions/interim.hpp"
#include "appdata/main/questions/main.hpp"
#include "appdata/main/results/main.hpp"
#include "appdata/main/results/overall.hpp"
#include "appdata/main/review/main.hpp"
#include "appdata/main/scoreboard/main.hpp"
#include "appdata/main/settings/main.hpp"
#include "appdata/main/videos/main.hpp"
#include "appdata/menus/main_menu.hpp"
#include "etc/config/minigames_table.hpp"

namespace oxyra::appdata {

namespace {
// Ties an identifier to a scene type. Nothing is built here: the stored factory makes a new S on
// each call, so S needs a constructor taking an AppContext&. The factory holds the context by
// reference, so the context must outlive the registrations.
template <class S>
void add(AppContext& ctx, const std::string& id) {
    ctx.rt.scenes.registerScene(id, [&ctx] { return std::make_unique<S>(ctx); });
}
}  // namespace

// Has to run before the first gotoScene(), since scenes are reached by these identifiers alone.
// The module builders registered here also keep a reference to ctx.
void registerScenes(AppContext& ctx) {
    // The mini-games' scoring table translates its texts each time it is loaded.
    ctx.modules.registerBuilder(etc::config::minigames::kModuleName, [&ctx] {
        // Each text key goes through helper::L at build time, so the table comes out in the
        // language set at that moment.
        return etc::config::minigames::scoringTable(
            [&ctx](const std::string& key) { return helper::L(ctx, key); });
    });
    // The course catalogues translate their labels when they are loaded.
    course_material::registerCatalogues(ctx);
    // These are the same constants the scenes pass to gotoScene(), so a new scene needs both a
    // constant there and a line here.
    const auto& s = ctx.app.scenes;
    add<menus::MainMenu>(ctx, s.mainMenu);
    add<settings::SettingsScene>(ctx, s.settings);
    add<results::ResultsScene>(ctx, s.results);
    add<results::OverallScene>(ctx, s.resultsOverall);
    add<scoreboard::ScoreboardScene>(ctx, s.scoreboard);
    // The menu's Play entry leads here, not straight to the questions.
    add<questions::Interim>(ctx, s.questionInterim);
    add<questions::QuestionScene>(ctx, s.questions);
    add<minigames::TakeASample>(ctx, s.minigameSample);
    add<minigames::MixSampleGame>(ctx, s.minigameMixing);
    add<minigames::MazeGame>(ctx, s.minigameMaze);
    add<practice::PracticeMenu>(ctx, s.practice);
    add<certificate::CertificateScene>(ctx, s.certificate);
    add<course_material::CourseMaterialMenu>(ctx, s.courseMaterial);
    add<course_material::BloodGasMenu>(ctx, s.courseBloodGas);
    // Also the target of "View Terms" in the terms prompt, which passes the record as "content"
    // and the main menu as "previousScene".
    add<course_material::ContentScene>(ctx, s.courseContent);
    add<course_material::DownloadScene>(ctx, s.cmDownload);
    add<videos::VideosScene>(ctx, s.videos);
    add<review::ReviewScene>(ctx, s.review);
    add<progress::ProgressScene>(ctx, s.progress);
}

}  // namespace oxyra::appdata
