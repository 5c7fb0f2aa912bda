#pragma once
// The application configuration "etc.config.app": constants the scenes share.
// One instance for the whole run, read-only (except the content server's host,
// a setting read once at start-up).
#include <map>
#include <string>

#include "platform/display/color.hpp"
#include "platform/display/text_engine.hpp"  // FontRole
#include "platform/scene/slide.hpp"

namespace oxyra::etc::config {

struct Colour {
    double R, G, B;
    [[nodiscard]] Color color() const {
        return {static_cast<float>(R), static_cast<float>(G), static_cast<float>(B)};
    }
};

struct AppConfig {
    /// Questions asked in each round, by "round_" + the round number.
    std::map<std::string, int> totalQuestionsPerRound{{"round_1", 5}, {"round_2", 7}, {"round_3", 10}};
    int totalMinigames = 3;

    /// Scene identifiers; also usable without an instance (AppConfig::Scenes::mainMenu).
    struct Scenes {
        static constexpr const char* mainMenu = "appdata.menus.main_menu";
        static constexpr const char* questionInterim = "appdata.main.questions.interim";
        static constexpr const char* questions = "appdata.main.questions.main";
        static constexpr const char* minigameSample = "appdata.main.minigames.take_a_sample";
        static constexpr const char* minigameMixing = "appdata.main.minigames.mix_sample";
        static constexpr const char* minigameMaze = "appdata.main.minigames.maze";
        static constexpr const char* results = "appdata.main.results.main";
        static constexpr const char* resultsOverall = "appdata.main.results.overall";
        static constexpr const char* scoreboard = "appdata.main.scoreboard.main";
        static constexpr const char* courseMaterial = "appdata.main.course_material.main";
        static constexpr const char* courseBloodGas = "appdata.main.course_material.blood_gas";
        static constexpr const char* courseContent = "appdata.main.course_material.content";
        static constexpr const char* practice = "appdata.main.practice.main";
        static constexpr const char* videos = "appdata.main.videos.main";
        static constexpr const char* certificate = "appdata.main.certificate.main";
        static constexpr const char* settings = "appdata.main.settings.main";
        static constexpr const char* cmDownload = "appdata.main.course_material.download";
        static constexpr const char* review = "appdata.main.review.main";
        static constexpr const char* progress = "appdata.main.progress.main";
    } scenes;

    /// Navigation-bar titles: translation keys.
    struct Titles {
        std::string mainMenu = "Oxyra";
        std::string practice = "Practice";
        std::string scoreboard = "Scoreboard";
        std::string videos = "Videos";
        std::string courseMaterial = "Course Material";
        std::string resultsOverall = "Overall Results";
        std::string certificate = "Certificate";
        std::string sampleTaking = "Sample Taking";
        std::string sampleMixing = "Sample Mixing";
        std::string hospitalMaze = "Sample Delivery";
        std::string settings = "Language";
    } titles;

    struct Fonts {
        FontRole imagoMed = FontRole::Emphasis;  ///< "Imago-Medium", the heavier face
        FontRole imagoBoo = FontRole::Body;      ///< "Imago-Book", the regular face; most texts use it
        struct Sizes {
            float title = 20, gameDesc = 14, question = 14, feedback = 15, answer = 13, answerSmall = 10,
                  smallButton = 15, scoreboard = 15, resultScore = 20, titlebarTitle = 20,
                  titlebarBackBtn = 12, certName = 16;
        } sizes;
    } fonts;

    /// Components as fractions of 1 (all exact multiples of 1/255).
    struct Colours {
        Colour black{80 / 255.0, 80 / 255.0, 80 / 255.0};  ///< a dark grey, not pure black
        Colour white{1, 1, 1};
        Colour yellow{245 / 255.0, 246 / 255.0, 221 / 255.0};  ///< a pale cream
        Colour blue{0, 116 / 255.0, 192 / 255.0};
        Colour red{229 / 255.0, 31 / 255.0, 31 / 255.0};
        Colour grey{194 / 255.0, 194 / 255.0, 194 / 255.0};
    } colours;

    struct Transitions {
        struct Effects {
            Slide default_ = Slide::Left;  ///< `default`: forward ("slideLeft")
            Slide back = Slide::Right;     ///< "slideRight"
        } scenes;
        struct Durations {
            double flip = 500, feedback = 500, sceneDefault = 500, sceneBack = 500, scenePause = 2000;
        } duration;
    } transitions;

    struct Files {
        std::string unlockedMinigames = "unlockedMinigames.json";
        std::string scores = "scores.json";
        std::string history = "history.json";
        std::string terms = "terms.json";
        std::string settings = "settings.json";
    } files;

    struct Cdn {
        /// "https://" + host + "/apps/oxyra/".
        std::string baseUrl;
    } cdn;

    /// Forms `cdn.baseUrl` from the content server's host (a setting).
    void setContentHost(const std::string& host) { cdn.baseUrl = "https://" + host + "/apps/oxyra/"; }
};

/// The content server's host when no setting names one. The ".invalid"
/// domain never resolves, so an unconfigured app fails its downloads plainly.
inline constexpr const char* kDefaultContentHost = "content.oxyra.invalid";

}  // namespace oxyra::etc::config
