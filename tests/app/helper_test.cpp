// The common helpers: score bands, time texts, the top-ten list, dates, folders.
#include <gtest/gtest.h>

#include "appdata/common/helper.hpp"
#include "support/app_harness.hpp"

namespace oxyra::appdata::helper {
namespace {

TEST(Helper, MiniGameScoreBands) {
    const Range drag{35, 40, 37, 10};
    const std::pair<double, double> cases[] = {{35, 1},   {40, 1},    {37.5, 1}, {34, 0.5},
                                               {41, 0.5}, {47, 0.5},  {27, 0.5}, {26.9, 0},
                                               {48, 0},   {47.01, 0}, {-5, 0}};
    for (auto [v, band] : cases) EXPECT_EQ(getMiniGameScore(drag, v), band) << v;
    const Range angle{42, 47, 45, 10};
    for (auto [v, band] : std::initializer_list<std::pair<double, double>>{
             {42, 1}, {47, 1}, {35, 0.5}, {55, 0.5}, {34, 0}, {56, 0}, {41, 0.5}, {48, 0.5}})
        EXPECT_EQ(getMiniGameScore(angle, v), band) << v;
    const Range rub{6, 12, 9, 5};
    for (auto [v, band] : std::initializer_list<std::pair<double, double>>{
             {6, 1}, {12, 1}, {4, 0.5}, {5, 0.5}, {13, 0.5}, {14, 0.5}, {3, 0}, {15, 0}})
        EXPECT_EQ(getMiniGameScore(rub, v), band) << v;
}

TEST(Helper, TimeTexts) {
    const std::pair<double, const char*> cases[] =
        {
            {0, "00:00"},      {9.99, "00:09"},    {65, "01:05"},       {3599.5, "59:59"},
            {3599.9, "59:59"}, {3600, "01:00:00"}, {37230, "10:20:30"}, {360000, "100:00:00"},
            {-3, "00:00"},  // a clock that went backwards gives no negative time
        };
    for (auto [s, text] : cases) EXPECT_EQ(getTimeAsStr(s), text) << s;
    EXPECT_EQ(timeTextSeconds("59:00"), 3540);
    EXPECT_EQ(timeTextSeconds("01:00:05"), 3605);
    EXPECT_FALSE(timeTextSeconds("1:x"));
    EXPECT_FALSE(timeTextSeconds("12"));
}

nlohmann::json entry(double score, const std::string& time, const std::string& tag = "") {
    return {{"score", score}, {"time", time}, {"stars", tag}};
}

std::vector<std::string> tags(const nlohmann::json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e["stars"]);
    return out;
}

TEST(Helper, SortScoreboard) {
    using V = std::vector<std::string>;
    // Empty list: the entry alone.
    EXPECT_EQ(tags(sortScoreboard(nlohmann::json::array(), entry(3, "01:00", "n"))), V{"n"});
    // A full list, best first: scores 10 down to 1, all at 01:00.
    nlohmann::json full = nlohmann::json::array();
    for (int i = 10; i >= 1; --i) full.push_back(entry(i, "01:00", std::to_string(i)));
    const V old{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
    EXPECT_EQ(tags(sortScoreboard(full, entry(0, "00:10", "n"))), old);  // worse than all: unchanged
    EXPECT_EQ(tags(sortScoreboard(full, entry(1, "01:00", "n"))),
              old);                                                // equal to the tenth: stays behind it
    EXPECT_EQ(tags(sortScoreboard(full, entry(1, "00:59", "n"))),  // beats only the tenth
              (V{"10", "9", "8", "7", "6", "5", "4", "3", "2", "n"}));
    EXPECT_EQ(tags(sortScoreboard(full, entry(11, "09:00", "n"))),  // first: pushes the tenth out
              (V{"n", "10", "9", "8", "7", "6", "5", "4", "3", "2"}));
    // Equal score and time: after the old entry.
    nlohmann::json two = {entry(5, "02:00", "a"), entry(4, "01:00", "b")};
    EXPECT_EQ(tags(sortScoreboard(two, entry(5, "02:00", "n"))), (V{"a", "n", "b"}));
    EXPECT_EQ(tags(sortScoreboard(two, entry(5, "01:59", "n"))), (V{"n", "a", "b"}));
    // Equal scores with an hour-long game: the real durations decide, the texts stay.
    nlohmann::json hour = {entry(5, "01:00:05", "h")};
    auto out = sortScoreboard(hour, entry(5, "59:00", "n"));
    EXPECT_EQ(tags(out), (V{"n", "h"}));
    EXPECT_EQ(out[1]["time"], "01:00:05");
    EXPECT_EQ(
        tags(sortScoreboard(nlohmann::json::array({entry(5, "59:00", "m")}), entry(5, "01:00:05", "n"))),
        (V{"m", "n"}));
}

TEST(Helper, DateFilesAndFolders) {
    testing::AppHarness app;  // clock pinned at 5 March 2024
    auto& ctx = app.ctx();
    EXPECT_EQ(getToday(ctx), "05/03/2024");
    createSubFoldersFromFilename(ctx, "course-material/iphone/english/anticoagulant/anticoagulant1@2x.png");
    EXPECT_TRUE(
        std::filesystem::is_directory(app.documents() / "course-material/iphone/english/anticoagulant"));
    EXPECT_FALSE(std::filesystem::exists(
        app.documents() / "course-material/iphone/english/anticoagulant/anticoagulant1@2x.png"));
    const auto before = std::distance(std::filesystem::directory_iterator(app.documents()), {});
    createSubFoldersFromFilename(ctx, "bare.png");  // no folder part: nothing
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app.documents()), {}), before);
    createSubFolders(ctx, {"a", "..", "b"}, BaseDir::Documents);  // never steps out of the base
    EXPECT_TRUE(std::filesystem::is_directory(app.documents() / "a"));
    EXPECT_FALSE(std::filesystem::exists(app.documents().parent_path() / "b"));
    files::writeWhole(app.documents() / "a" / "x.png", "png");
    EXPECT_TRUE(fileExists(ctx, "a/x.png", BaseDir::Documents));
    EXPECT_FALSE(fileExists(ctx, "a/y.png", BaseDir::Documents));
    EXPECT_FALSE(fileExists(ctx, "a", BaseDir::Documents));  // a folder is no file
    EXPECT_TRUE(fileExists(ctx, "etc/config/translations.json"));
}

}  // namespace
}  // namespace oxyra::appdata::helper
