// The bulk download against a content server on 127.0.0.1: what it fetches,
// its percentage, its one alert, its return after two seconds, and leaving it.
#include <gtest/gtest.h>

#include "platform/system/png_header.hpp"
#include "support/course_app.hpp"

namespace oxyra::testing {
namespace {

using namespace course;

/// The texts the download scene shows, top to bottom.
std::vector<std::string> textsShown(CourseApp& app) {
    std::vector<std::string> out;
    Scene* s = app.app->rt().scenes.find(kDownloadScene);
    if (!s) return out;
    walk(s->view(), [&](const NodePtr& n) {
        if (n->kind() == NodeKind::Text && n->effectivelyVisible())
            out.push_back(static_cast<const Text&>(*n).text());
    });
    return out;
}

/// The percentage on screen ("" when the download scene shows none).
std::string percentage(CourseApp& app) {
    const auto texts = textsShown(app);
    return texts.empty() ? "" : texts.front();
}

const std::string kStored = "The course is stored on this device: 40 pictures.";

/// From the main menu, through the course menu, into the download scene.
void openDownload(CourseApp& app) {
    app.openCourseMenu();
    app.download();
}

TEST(CourseDownload, WithEverythingPresentItSkipsAllAndReturnsAfterTwoSeconds) {
    CourseApp app;
    for (const auto& n : localNames("iphone")) app.store(n);
    openDownload(app);
    EXPECT_EQ(textsShown(app), (std::vector<std::string>{"100%", kStored}));
    const auto skipped = app.logStartingWith("Skipping download of : ");
    ASSERT_EQ(skipped.size(), 40u);
    EXPECT_EQ(skipped.front(), "Skipping download of : course-material/iphone/english/introduction.png");
    EXPECT_EQ(skipped.back(),
              "Skipping download of : course-material/iphone/english/blood_gas_parameters/Urea.png");
    EXPECT_TRUE(app.app.logged("Nothing to download!"));
    EXPECT_TRUE(app.server.requested().empty());
    app.app->advance(1900);
    EXPECT_EQ(app.app->scene(), kDownloadScene);
    app.app->advance(700);  // 2000 ms after the start, then the 500 ms slide
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    EXPECT_TRUE(app.app.logged("Removing scene " + std::string(kDownloadScene)));
}

TEST(CourseDownload, WithNothingPresentThePercentageCountsUpToAHundred) {
    CourseApp app;
    app.app->settleDownloads(false);
    app.server.hold();
    openDownload(app);
    EXPECT_EQ(percentage(app), "0%");
    ASSERT_EQ(app.logStartingWith("Download: ").size(), 80u);
    // One job ends at a time: the text shows the whole part of 1.25 per job.
    std::vector<std::string> shown;
    for (int k = 1; k <= 80; ++k) {
        app.server.permit();
        ASSERT_TRUE(app.framesUntil([&] { return percentage(app) == std::to_string(125 * k / 100) + "%"; }))
            << "job " << k << " shows " << percentage(app);
        shown.push_back(percentage(app));
    }
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
              (std::vector<std::string>{"1%", "2%", "3%", "5%", "6%"}));
    EXPECT_EQ(shown.back(), "100%");
    EXPECT_TRUE(app.app.logged("Done!"));
    EXPECT_EQ(textsShown(app), (std::vector<std::string>{"100%", kStored}));
    EXPECT_EQ(app.app.countLogged("Getting file from CDN: course-material/iphone/english/summary.png"), 1u);
    for (const auto& n : localNames("iphone")) {
        EXPECT_TRUE(std::filesystem::exists(app.app.documents() / n)) << n;
        EXPECT_TRUE(std::filesystem::exists(app.app.documents() / CourseApp::variant(n))) << n;
    }
    EXPECT_FALSE(app.app->rt().alerts.isOpen());
    app.app->advance(2600);
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    EXPECT_FALSE(app.app.logged("Cancel download"));  // nothing was left running to cancel
}

TEST(CourseDownload, OnTheIpadOnlyTheDoubleAndQuadrupleFilesAreFetched) {
    CourseApp app(kIpad);
    openDownload(app);
    const auto lines = app.logStartingWith("Download: ");
    ASSERT_EQ(lines.size(), 80u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string local = lines[i].substr(lines[i].rfind(" to ") + 4);
        EXPECT_EQ(local.find("course-material/ipad/english/"), 0u) << local;
        EXPECT_NE(local.find(i % 2 == 0 ? "@2x.png" : "@4x.png"), std::string::npos) << local;
    }
    app.app->frame();
    EXPECT_EQ(percentage(app), "100%");
}

TEST(CourseDownload, FailuresCountAsEndedWithOneAlertAndStoreNothing) {
    CourseApp app;
    app.app->settleDownloads(false);
    const std::string early = "course-material/iphone/english/introduction.png";
    const std::string last = "course-material/iphone/english/blood_gas_parameters/Urea@2x.png";
    app.server.failWith(early, 404);
    app.server.divert(last);  // a login page: no picture, so no success either
    app.server.gate(early);
    app.server.gate(last);  // the failure that ends last
    openDownload(app);
    ASSERT_TRUE(app.framesUntil([&] { return percentage(app) == "97%"; }));  // 78 of 80 stored
    EXPECT_FALSE(app.app->rt().alerts.isOpen());
    app.server.permitGated(early);
    ASSERT_TRUE(app.framesUntil([&] { return app.app->rt().alerts.isOpen(); }));
    EXPECT_EQ(app.app->rt().alerts.current()->message, "There was an issue downloading one or more images");
    EXPECT_FALSE(app.app.logged("Done!"));
    app.server.permitGated(last);
    ASSERT_TRUE(app.framesUntil([&] { return app.app.logged("Done!"); }));
    EXPECT_EQ(app.app.countLogged("Network error - download failed"), 2u);
    EXPECT_EQ(textsShown(app), std::vector<std::string>{"97%"});  // failures leave the text as it was
    EXPECT_FALSE(app.app.logged(kStored));                          // and the course is not stored
    for (const auto& n : {early, last}) EXPECT_FALSE(std::filesystem::exists(app.app.documents() / n)) << n;
    EXPECT_EQ(partialFiles(app.app.documents()), std::vector<std::string>{});
    // One alert; the scene returns by itself two seconds after the last job.
    ASSERT_TRUE(app.app->pressAlert("Okay"));
    EXPECT_FALSE(app.app->rt().alerts.isOpen());
    app.app->advance(1900);
    EXPECT_EQ(app.app->scene(), kDownloadScene);
    app.app->advance(700);
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    // The next visit fetches only what is missing: the failed introduction
    // (with its variant), and the variant that failed beside its own picture.
    app.server.heal(early);
    app.server.heal(last);
    app.download();
    EXPECT_EQ(app.logStartingWith("Download: ").size(), 80u + 3);
    EXPECT_TRUE(app.app.logged("Getting file from CDN: " + early));
    EXPECT_TRUE(app.app.logged("Getting file from CDN: " + last));
    ASSERT_TRUE(app.framesUntil([&] { return app.app.countLogged("Done!") == 2; }));
    for (const auto& n : {early, last}) EXPECT_TRUE(png::fileLooksWhole(app.app.documents() / n)) << n;
}

TEST(CourseDownload, AStoredFileThatIsNoPictureCountsAsMissing) {
    CourseApp app;
    for (const auto& n : localNames("iphone")) app.store(n);
    const std::string plain = "course-material/iphone/english/summary.png";
    const std::string variant = "course-material/iphone/english/blood_gas_parameters/pH@2x.png";
    files::writeWhole(app.app.documents() / plain, "<html><body>Log in</body></html>");
    files::writeWhole(app.app.documents() / variant, "");
    openDownload(app);
    EXPECT_EQ(app.logStartingWith("Skipping download of : ").size(), 38u);
    EXPECT_TRUE(app.app.logged("Removing damaged file: " + plain));
    EXPECT_TRUE(app.app.logged("Removing damaged file: " + variant));
    EXPECT_EQ(app.logStartingWith("Download: ").size(), 4u);
    app.app->frame();
    EXPECT_EQ(percentage(app), "100%");
    for (const auto& n : {plain, variant}) EXPECT_TRUE(png::fileLooksWhole(app.app.documents() / n)) << n;
}

TEST(CourseDownload, TheStoredCourseIsSaidInTheUsersLanguage) {
    struct Case {
        const char *language, *text;
    };
    for (const Case& c : {Case{"german", "Der Kurs ist auf diesem Gerät gespeichert: 40 Bilder."},
                          Case{"japanese", "コースをこの端末に保存しました：画像40枚。"}}) {
        SCOPED_TRACE(c.language);
        TempDir docs;
        files::writeJson(docs / "settings.json", {{"language", c.language}});
        // The whole course of the language is on the device already.
        for (const auto& file : allFiles()) {
            const std::string stem = "course-material/iphone/" + std::string(c.language) + "/" +
                                     file.substr(0, file.size() - 4);
            for (const char* suffix : {".png", "@2x.png"})
                ptest::writeSolidPng(docs / (stem + suffix), 2, 4, ptest::kBlue);
        }
        CourseApp app(kIphone5, Terms::Seen, &docs.path(), {{c.language, catalogue(c.language)}});
        ASSERT_TRUE(app.app->rt().scenes.gotoScene(kCourseMenu, {}));
        app.app->advance(600);
        app.download();
        app.app->advance(600);
        EXPECT_EQ(textsShown(app), (std::vector<std::string>{"100%", c.text}));
        app.app->advance(2000);  // the return keeps its two seconds
        EXPECT_EQ(app.app->scene(), kCourseMenu);
    }
}

TEST(CourseDownload, BackDuringTheWaitEntersTheCourseMenuOnce) {
    CourseApp app;
    for (const auto& n : localNames("iphone")) app.store(n);
    app.openCourseMenu();
    app.tapRow("Blood Gas Parameters");  // pressed in the blood-gas menu, it still returns to the main one
    app.app->advance(600);
    app.download();
    app.app->advance(1000);
    ASSERT_EQ(app.app->scene(), kDownloadScene);
    EXPECT_EQ(app.app.ctx().globals.navigationBar->backTarget(), kCourseMenu);
    app.back();
    app.app->advance(3000);
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    EXPECT_EQ(app.app.countLogged("Removing scene " + std::string(kDownloadScene)), 1u);
}

TEST(CourseDownload, LeavingCancelsEveryDownload) {
    CourseApp app;
    app.app->settleDownloads(false);
    app.server.hold();
    openDownload(app);
    ASSERT_TRUE(app.serverHolds(8));  // as many as the downloader runs at once
    app.app->advance(600);
    app.back();
    EXPECT_EQ(app.app.countLogged("Cancel download"), 80u);
    app.server.release();
    app.app->advance(600);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    app.app->advance(100);
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    for (const auto& n : localNames("iphone"))
        EXPECT_FALSE(std::filesystem::exists(app.app.documents() / n)) << n;
    EXPECT_EQ(partialFiles(app.app.documents()), std::vector<std::string>{});
}

}  // namespace
}  // namespace oxyra::testing
