/*
 * Builds the whole table in one expression, nested by game and then by kind of entry. Each text is
 * translated during the call, so the result keeps no link to the translator.
 */
#include "etc/config/minigames_table.hpp"

#include "etc/config/minigames.hpp"

namespace oxyra::etc::config::minigames {

namespace {
// The parameters are doubles, so even 35 is stored as a floating-point JSON number.
nlohmann::json range(double min, double max, double offsetCalc, double goodBounds) {
    return {{"min", min}, {"max", max}, {"offsetCalc", offsetCalc}, {"goodBounds", goodBounds}};
}
}  // namespace

nlohmann::json scoringTable(const std::function<std::string(const std::string&)>& L) {
    // nlohmann::json makes an object of a braced list only if each element is a pair starting with
    // a string; one odd element turns that level into an array. gameSteps becomes [3, 2, 1], so
    // round r is at index r - 1.
    return {
        {"gameSteps", gameSteps},
        {"takeASample",
         {{"correctDragValues", range(35, 40, 37, 10)},
          {"correctSampleAngle", range(42, 47, 45, 10)},
          {"correctPopValues", range(0, 3, 3, 5)},
          {"dragFeedback",
           {{"poor", L("DRAG_POOR")}, {"good", L("DRAG_GOOD")}, {"excellent", L("DRAG_BEST")}}},
          {"sampleFeedback",
           {{"poor", L("SAMPLE_POOR")}, {"good", L("SAMPLE_GOOD")}, {"excellent", L("SAMPLE_BEST")}}},
          // The bubble step is passed or failed, so its good text stays empty.
          {"bubbleFeedback", {{"poor", L("BUBBLE_POOR")}, {"good", ""}, {"excellent", L("BUBBLE_BEST")}}}}},
        {"mixSample",
         {{"correctRubValues", range(6, 12, 9, 5)},
          {"correctTiltValues", range(2400, 6400, 0, 0)},
          {"rubFeedback",
           {{"poorFast", L("RUB_POOR_FAST")},
            {"poorSlow", L("RUB_POOR_SLOW")},
            {"goodFast", L("RUB_GOOD_FAST")},
            {"goodSlow", L("RUB_GOOD_SLOW")},
            {"excellent", L("RUB_BEST")}}},
          {"tiltFeedback",
           {{"slow", L("TILT_SLOW")}, {"fast", L("TILT_FAST")}, {"excellent", L("TILT_BEST")}}}}},
        {"maze", {{"mazeFeedback", {{"won", L("MAZE_WON")}, {"lost", L("MAZE_LOST")}}}}},
    };
}

}  // namespace oxyra::etc::config::minigames
