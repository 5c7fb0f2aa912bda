// The learning scripts of tests/scripts, run through the real binary on each
// device class: the review of a round's missed questions (from a small bank
// given as the English one) and the Progress view of a prepared history.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "platform/system/files.hpp"
#include "support/temp_dir.hpp"

namespace oxyra::testing {
namespace {

using nlohmann::json;

const std::filesystem::path kScripts = std::filesystem::path(OXYRA_SOURCE_DIR) / "tests/scripts";
const std::vector<const char*> kDevices = {"--device-model iPhone --pixels 640x960",
                                           "--device-model iPhone --pixels 640x1136",
                                           "--device-model iPad --pixels 768x1024"};

/// The build's resources, with `bank` as the English question bank.
void resourcesWithBank(const std::filesystem::path& to, const std::filesystem::path& bank) {
    const std::filesystem::path from = OXYRA_BUILD_RESOURCE_DIR;
    const auto config = to / "etc/config";
    files::createFolders(config / "questions/languages");
    for (const char* shared : {"images", "generated"})
        std::filesystem::create_directory_symlink(from / shared, to / shared);
    for (const char* shared : {"translations.json", "videos.json"})
        std::filesystem::create_symlink(from / "etc/config" / shared, config / shared);
    std::filesystem::copy_file(bank, config / "questions/languages/english.json");
}

/// Runs the script in `dir` (its screenshots land there); the exit code, with stderr on failure.
int runIn(const TempDir& dir, const std::string& script, const std::string& args) {
    const std::string cmd = "cd " + dir.path().string() + " && " + OXYRA_BINARY + " --headless --script " +
                            (kScripts / script).string() + " --documents docs --temp tmp --seed 3 " + args +
                            " >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0)
        ADD_FAILURE() << script << " " << args << ": " << files::readWhole(dir / "err.txt").value_or("");
    return code;
}

TEST(LearningScripts, ARoundWithTwoWrongAnswersReviewsExactlyThoseTwo) {
    for (const char* device : kDevices) {
        SCOPED_TRACE(device);
        TempDir dir;
        resourcesWithBank(dir / "res", kScripts / "fixtures/review_bank.json");
        ASSERT_EQ(runIn(dir, "review_round.txt", std::string(device) + " --resources res"), 0);
        EXPECT_TRUE(std::filesystem::exists(dir / "review.png"));
        // The game was left in round 2: an abandoned game is no history.
        EXPECT_FALSE(std::filesystem::exists(dir / "docs/history.json"));
    }
}

TEST(LearningScripts, TheProgressViewDrawsAPreparedHistory) {
    for (const char* device : kDevices) {
        SCOPED_TRACE(device);
        TempDir dir;
        files::createFolders(dir / "docs");
        files::writeJson(dir / "docs/terms.json", {{"viewed", true}});
        std::filesystem::copy_file(kScripts / "fixtures/history_12.json", dir / "docs/history.json");
        // The main menu offers the scoreboard once it holds a game.
        files::writeJson(dir / "docs/scores.json",
                         json::array({{{"score", 86}, {"time", "05:12"}, {"stars", 6}}}));
        ASSERT_EQ(runIn(dir, "progress_view.txt", device), 0);
        EXPECT_TRUE(std::filesystem::exists(dir / "progress.png"));
    }
}

TEST(LearningScripts, WeakTopicsAskOnlyTheWeakestTopics) {
    for (const char* device : kDevices) {
        SCOPED_TRACE(device);
        TempDir dir;
        resourcesWithBank(dir / "res", kScripts / "fixtures/review_bank.json");
        files::createFolders(dir / "docs");
        files::writeJson(dir / "docs/terms.json", {{"viewed", true}});
        const auto history = dir / "docs/history.json";
        std::filesystem::copy_file(kScripts / "fixtures/history_12.json", history);
        const auto before = files::readWhole(history);
        ASSERT_EQ(runIn(dir, "weak_topics.txt", std::string(device) + " --resources res"), 0);
        EXPECT_EQ(files::readWhole(history), before) << "practice is no history";
        EXPECT_FALSE(std::filesystem::exists(dir / "docs/scores.json"));
    }
}

}  // namespace
}  // namespace oxyra::testing
