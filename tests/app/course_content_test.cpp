// The page viewer against a content server on 127.0.0.1: pages shown from the
// documents folder, download passes for what is missing, leaving while they
// run, a server that never completes a page, and failed downloads.
#include <SDL_image.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/system/png_header.hpp"
#include "platform/widgets/scroll_view.hpp"
#include "support/course_app.hpp"

namespace oxyra::testing {
namespace {

using namespace course;

// Serves both as the course menu row to tap and as the tail of the "Creating content: " log line,
// so the two must stay the same text.
const std::string kPage = "Sample Collection";

std::string name(const std::string& folder, int i) {
    const std::string stem =
        "course-material/" + folder + "/english/sample_collection/samplecollection" + std::to_string(i);
    return stem + (folder == "ipad" ? "@2x.png" : ".png");
}

// The walk does not stop at a match, so the last scroll view visited wins. The result is null when
// the scene has none, which callers check before use.
std::shared_ptr<ScrollView> scrollViewOf(Scene& s) {
    std::shared_ptr<ScrollView> found;
    walk(s.view(), [&](const NodePtr& n) {
        if (auto v = std::dynamic_pointer_cast<ScrollView>(n)) found = v;
    });
    return found;
}

/// What the server was asked for, in name order: downloads that run at once
/// reach it in any order.
std::vector<std::string> requestedNames(CourseApp& app) {
    auto r = app.server.requested();
    std::sort(r.begin(), r.end());
    return r;
}

// Finds the indicator by its image path, so moving that image to another path would make this
// return false.
bool indicatorShown(Scene& s) { return showsImage(s.view(), "images/common/icons/loading.png"); }

// A plain image without its variant would cause a background request, so the empty request list
// also depends on store() leaving both files behind.
TEST(CourseContent, PageWithEveryImagePresentIsShownAtOnce) {
    struct Case {
        Device device;
        std::string folder;
        // Expected layout for the device. The iPad's scroll view is 354 wide instead of the
        // phone's 320, and the image heights differ with it.
        float scrollWidth, firstHeight, secondHeight;
    };
    for (const Case& c : {Case{kIphone5, "iphone", 320, 1048, 1146}, Case{kIphone, "iphone", 320, 1048, 1146},
                          Case{kIpad, "ipad", 354, 1254, 1377}}) {
        SCOPED_TRACE(c.device.model + std::to_string(c.device.height));
        CourseApp app(c.device);
        app.store(name(c.folder, 1));
        app.store(name(c.folder, 2));
        app.openCourseMenu();
        app.tapRow(kPage);
        // A single frame has to be enough, because nothing needs to be fetched.
        app.app->frame();
        EXPECT_EQ(app.shownPage(), (std::vector<std::string>{name(c.folder, 1), name(c.folder, 2)}));
        EXPECT_TRUE(app.server.requested().empty());
        EXPECT_TRUE(app.app.logged("Creating content: " + kPage));
        EXPECT_TRUE(app.app.logged("Getting file from local file system: " + name(c.folder, 2)));
        Scene& viewer = *app.app->rt().scenes.find(kContentScene);
        EXPECT_FALSE(indicatorShown(viewer));
        const auto scroll = scrollViewOf(viewer);
        ASSERT_TRUE(scroll);
        const auto& g = app.app.ctx().globals;
        const float barH = g.navigationBar->height();
        EXPECT_FLOAT_EQ(scroll->x, 0);
        EXPECT_FLOAT_EQ(scroll->y, barH + 10);
        // Both images plus 10: 1048 + 1146 + 10 = 2204 on the phones, 1254 + 1377 + 10 = 2641 on
        // the iPad.
        EXPECT_FLOAT_EQ(scroll->scrollHeight(), c.firstHeight + c.secondHeight + 10);
        const Node& window = *scroll->children().front();  // the view's own touch area
        EXPECT_FLOAT_EQ(window.width(), c.scrollWidth);
        // The touch area starts 10 below the navigation bar and ends 50 above the bottom of the
        // screen.
        EXPECT_FLOAT_EQ(window.height(), g.H - (barH + 10) - 50);
        // The stack is raised by 20: the first image's top lies above the view's.
        const auto pictures = imagesIn(*static_cast<Group*>(scroll->content().children().front().get()));
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_FLOAT_EQ(pictures[0]->contentBounds().yMin, barH + 10 - 20);
        // The second image begins exactly where the first ends, with no gap between them.
        EXPECT_FLOAT_EQ(pictures[1]->contentBounds().yMin, barH + 10 - 20 + c.firstHeight);
        app.app->advance(600);
        EXPECT_EQ(app.app->scene(), kContentScene);
        EXPECT_EQ(app.app.ctx().globals.navigationBar->backTarget(), kCourseMenu);
    }
}

// A pass takes the plain file and its variant for each missing image, whichever of the two the
// device draws.
TEST(CourseContent, MissingImagesAreFetchedInOnePassThenShown) {
    struct Case {
        Device device;
        std::vector<std::string> fetched;  // below the content base, in the order started
        std::string folder;
    };
    const std::string phone = "course-material/iphone/english/sample_collection/samplecollection";
    const std::string ipad = "course-material/ipad/english/sample_collection/samplecollection";
    for (const Case& c :
         {Case{
              kIphone5, {phone + "1.png", phone + "1@2x.png", phone + "2.png", phone + "2@2x.png"}, "iphone"},
          Case{
              kIpad, {ipad + "1@2x.png", ipad + "1@4x.png", ipad + "2@2x.png", ipad + "2@4x.png"}, "ipad"}}) {
        SCOPED_TRACE(c.device.model);
        CourseApp app(c.device);
        app.openCourseMenu();
        app.tapRow(kPage);
        std::vector<std::string> lines;
        for (const auto& f : c.fetched) lines.push_back("Download: " + app.server.base() + f + " to " + f);
        // The log is compared in order because it records when jobs were started. The server's own
        // list is only counted below, as simultaneous requests may arrive in a different order.
        EXPECT_EQ(app.logStartingWith("Download: "), lines);
        EXPECT_TRUE(app.shownPage().empty());  // nothing placed while the pass runs
        app.app->frame();                      // the pass ends
        EXPECT_EQ(app.shownPage(), (std::vector<std::string>{name(c.folder, 1), name(c.folder, 2)}));
        EXPECT_EQ(app.logStartingWith("Download: ").size(), 4u);  // one pass
        // The first build finds the images missing and starts the pass; the second runs after the
        // pass and places them.
        EXPECT_EQ(app.app.countLogged("Creating content: " + kPage), 2u);
        for (const auto& f : c.fetched) EXPECT_TRUE(std::filesystem::exists(app.app.documents() / f)) << f;
        EXPECT_EQ(app.server.requested().size(), 4u);
    }
}

TEST(CourseContent, LeavingWhileDownloadsRunCancelsThem) {
    CourseApp app;
    // In the test above one frame ends the whole pass. Here the downloads must still be running
    // while frames go by, so settling is turned off before the first job starts.
    app.app->settleDownloads(false);
    // Must come before the tap, or an answer could arrive before the page is left.
    app.server.hold();
    app.openCourseMenu();
    app.tapRow(kPage);
    // Waits until all four requests are at the server, so the four cancels counted below concern
    // transfers that are really under way.
    ASSERT_TRUE(app.serverHolds(4));
    app.app->advance(600);
    ASSERT_EQ(app.app->scene(), kContentScene);
    app.back();
    EXPECT_EQ(app.app.countLogged("Cancel download"), 4u);
    // The answers are let go only after the cancel. They must neither store a file nor bring the
    // viewer back.
    app.server.release();
    app.app->advance(600);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the answers run out
    app.app->advance(100);
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    EXPECT_TRUE(app.app.logged("Removing scene " + std::string(kContentScene)));
    for (const auto& f : app.logStartingWith("Download: ")) {
        // Takes the destination from a line of the form "Download: address to path": the text
        // after the last " to ", whose length is the 4 added here.
        const std::string local = f.substr(f.rfind(" to ") + 4);
        EXPECT_FALSE(std::filesystem::exists(app.app.documents() / local)) << local;
    }
    EXPECT_EQ(partialFiles(app.app.documents()), std::vector<std::string>{});
}

TEST(CourseContent, ImagesStillMissingAfterTheFourthPassLeaveThePageUnshown) {
    CourseApp app;
    app.app->settleDownloads(false);
    // The second image's variant is the last job a pass starts. Holding it keeps the pass open
    // while the plain images arrive and are removed.
    const std::string first = name("iphone", 1), last = CourseApp::variant(name("iphone", 2));
    app.server.gate(last);  // the pass's last job ends when the test lets it
    app.openCourseMenu();
    app.tapRow(kPage);
    const auto docs = app.app.documents();
    // Each pass adds four download lines, so the log holds 4, 8, 12 and then 16. All four files
    // are fetched again although only the two plain ones were removed.
    for (std::size_t pass = 1; pass <= 4; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_EQ(app.logStartingWith("Download: ").size(), 4 * pass);
        // Both plain images must be on disk before they are removed; one that arrived later would
        // undo the removal and the next build would find it.
        ASSERT_TRUE(app.framesUntil([&] {
            return std::filesystem::exists(docs / first) && std::filesystem::exists(docs / name("iphone", 2));
        }));
        // Something takes the images away before the pass ends, three times.
        if (pass < 4) {
            std::filesystem::remove(docs / first);
            std::filesystem::remove(docs / name("iphone", 2));
        }
        app.server.permitGated(last);
        // After passes one to three the next pass shows up in the log. After the fourth no
        // download follows, so the loop message ends the wait instead.
        ASSERT_TRUE(app.framesUntil([&] {
            return app.logStartingWith("Download: ").size() > 4 * pass ||
                   app.app.logged("Ooops, infinite download loop!");
        }));
    }
    app.app->advance(600);
    EXPECT_EQ(app.app.countLogged("Ooops, infinite download loop!"), 1u);
    // One build on opening and one after each of the four passes. The fifth gives up on the number
    // of passes, even though both images are present by then.
    EXPECT_EQ(app.app.countLogged("Creating content: " + kPage), 5u);
    EXPECT_EQ(app.logStartingWith("Download: ").size(), 16u);
    EXPECT_TRUE(app.shownPage().empty());
    Scene& viewer = *app.app->rt().scenes.find(kContentScene);
    EXPECT_TRUE(indicatorShown(viewer));
    // The fourth pass's images are stored: the next visit shows the page at once.
    app.back();
    app.app->advance(600);
    app.tapRow(kPage);
    app.app->frame();
    EXPECT_EQ(app.shownPage(), (std::vector<std::string>{name("iphone", 1), name("iphone", 2)}));
    EXPECT_EQ(app.logStartingWith("Download: ").size(), 16u);
}

TEST(CourseContent, ErrorsAndPagesThatAreNoPictureGiveTheAlertAndStoreNothing) {
    struct Case {
        // For the two status cases this is also the number expected after "HTTP " in the log, so
        // it cannot be reworded freely.
        std::string what;
        std::function<void(Server&)> serve;
        std::string message;
    };
    // The user reads a reason in their words, never the transfer library's text.
    const std::vector<Case> cases = {
        {"404", [](Server& s) { s.failWith(name("iphone", 1), 404); }, "The server answered with an error."},
        {"500", [](Server& s) { s.failWith(name("iphone", 1), 500); }, "The server answered with an error."},
        {"a login page", [](Server& s) { s.divert(name("iphone", 1)); },
         "The downloaded file is not a valid image."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CourseApp app;
        // The failure has to be set up before the page is opened, since the tap starts the
        // downloads.
        c.serve(app.server);
        app.openCourseMenu();
        app.tapRow(kPage);
        app.app->advance(600);
        const AlertOptions* alert = app.app->rt().alerts.current();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "Network Error");
        EXPECT_EQ(alert->message, c.message);
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"Okay"});
        EXPECT_EQ(app.app.countLogged("Download failed: " + app.server.base() + name("iphone", 1) + ": " +
                                      (c.what == "a login page" ? "The downloaded file is not a valid image."
                                                                : "HTTP " + c.what)),
                  1u);  // the detail, for the log
        const auto docs = app.app.documents();
        EXPECT_FALSE(std::filesystem::exists(docs / name("iphone", 1)));
        // One failed job does not stop the others of its pass: the second image is still stored.
        EXPECT_TRUE(std::filesystem::exists(docs / name("iphone", 2)));
        EXPECT_EQ(partialFiles(docs), std::vector<std::string>{});
        EXPECT_TRUE(app.shownPage().empty());
        ASSERT_TRUE(app.app->pressAlert("Okay"));
        app.app->advance(600);
        EXPECT_EQ(app.app->scene(), kCourseMenu);
    }
}

TEST(CourseContent, SeveralFailuresOfAPassGiveOneAlertAndLeadToTheCourseMenuOnce) {
    CourseApp app;
    app.openCourseMenu();
    // "Introduction" is reached through this row, which needs time to open before the next tap.
    app.tapRow("Blood Gas Parameters");
    app.app->advance(600);
    // A page of two images: all four of its jobs fail.
    const std::string intro = "course-material/iphone/english/blood_gas_parameters/introduction/introduction";
    for (const std::string n : {"1.png", "1@2x.png", "2.png", "2@2x.png"}) app.server.failWith(intro + n, 404);
    app.tapRow("Introduction");
    app.app->advance(600);
    EXPECT_EQ(app.logStartingWith("Download failed: ").size(), 4u);
    ASSERT_TRUE(app.app->pressAlert("Okay"));
    // Long enough for a second alert or a second change of scene to show itself after the first
    // was dismissed.
    app.app->advance(1200);
    EXPECT_FALSE(app.app->rt().alerts.isOpen());  // one alert for the pass, none over the menu
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    EXPECT_EQ(app.app.countLogged("Removing scene " + std::string(kContentScene)), 1u);
    EXPECT_EQ(app.app->rt().scenes.find(kContentScene), nullptr);
}

/// The colour on screen in the first image's place.
ptest::Rgba firstImageColour(CourseApp& app) {
    TempDir dir;
    if (!app.app->screenshot((dir / "page.png").string())) return {};
    SDL_Surface* shot = IMG_Load((dir / "page.png").string().c_str());
    if (!shot) return {};
    // The point has to lie inside the first image, whose top is near the navigation bar. The
    // colour is copied out before the surface is freed.
    const auto c = ptest::pixelOf(shot, 320, 600);
    SDL_FreeSurface(shot);
    return c;
}

TEST(CourseContent, AStoredFileThatIsNoPictureIsFetchedAgainAndShown) {
    // Damaged on disk, or an error page stored by an older version: whichever
    // of the two files the screen would draw.
    const std::string html = "<html><body>Not Found</body></html>";
    for (const std::string& damaged : {name("iphone", 1), CourseApp::variant(name("iphone", 1))}) {
        SCOPED_TRACE(damaged);
        CourseApp app;
        app.store(name("iphone", 1));
        app.store(name("iphone", 2));
        // Overwrites one file after both were stored, so its partner stays intact and only this
        // one can trigger the repair.
        files::writeWhole(app.app.documents() / damaged, html);
        app.openCourseMenu();
        app.tapRow(kPage);
        app.app->advance(600);
        ASSERT_EQ(app.app->scene(), kContentScene);
        EXPECT_TRUE(app.app.logged("Removing damaged file: " + damaged));
        EXPECT_TRUE(app.app.logged("Getting file from CDN: " + name("iphone", 1)));
        const std::string base = "/apps/oxyra/";
        // Both files of the first image are fetched although one was good, and the second image is
        // left alone. The plain name sorts first because "." comes before "@".
        EXPECT_EQ(requestedNames(app), (std::vector<std::string>{base + name("iphone", 1),
                                                                  base + CourseApp::variant(name("iphone", 1))}));
        EXPECT_EQ(app.shownPage(), (std::vector<std::string>{name("iphone", 1), name("iphone", 2)}));
        EXPECT_TRUE(png::fileLooksWhole(app.app.documents() / damaged));
        // The served picture's blue in its place (the phone draws the "@2x" file).
        const auto c = firstImageColour(app);
        EXPECT_TRUE(ptest::near(c, ptest::kBlue, 2)) << c;
    }
}

TEST(CourseContent, WithoutAServerTheAlertSaysThereIsNoConnection) {
    TempDir docs;
    // The language is set on disk before the app is created on this folder. The folder is declared
    // first so that it outlives the app.
    files::writeJson(docs / "settings.json", {{"language", "german"}});
    CourseApp app(kIphone5, Terms::Seen, &docs.path(), {{"german", catalogue("german")}});
    // A port on 127.0.0.1 that is bound but not listening: connecting is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is left at zero, so the system picks a free one and getsockname reads it back. The
    // socket stays open to the end, which keeps another program from taking the port and
    // answering.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // Replaces the test server's address before the menu is opened. The port comes back in network
    // byte order and needs ntohs, or the address would name a different port.
    app.app.ctx().app.cdn.baseUrl = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/apps/oxyra/";
    ASSERT_TRUE(app.app->rt().scenes.gotoScene(kCourseMenu, {}));
    app.app->advance(600);
    app.tapRow("Probengewinnung");
    app.app->advance(600);
    const AlertOptions* alert = app.app->rt().alerts.current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Netzwerkfehler");
    EXPECT_EQ(alert->message, "Es besteht keine Verbindung zum Server.");
    ::close(fd);
}

TEST(CourseContent, AVariantThatFailedIsFetchedInTheBackgroundOnTheNextVisit) {
    // The pictures arrived, their "@2x" files did not (the phone draws those).
    const std::string variant1 = CourseApp::variant(name("iphone", 1));
    const std::string variant2 = CourseApp::variant(name("iphone", 2));
    struct Case {
        std::string what;
        bool serverFails;
    };
    for (const Case& c : {Case{"served", false}, Case{"failing again", true}}) {
        SCOPED_TRACE(c.what);
        CourseApp app;
        app.store(name("iphone", 1));
        app.store(name("iphone", 2));
        std::filesystem::remove(app.app.documents() / variant1);
        std::filesystem::remove(app.app.documents() / variant2);
        // Only the first variant fails, so the second shows that one background failure does not
        // hold up the other.
        if (c.serverFails) app.server.failWith(variant1, 404);
        app.openCourseMenu();
        app.tapRow(kPage);
        app.app->advance(600);
        // Shown at once from what is there, without a pass of its own.
        EXPECT_EQ(app.shownPage(), (std::vector<std::string>{name("iphone", 1), name("iphone", 2)}));
        EXPECT_EQ(app.app.countLogged("Creating content: " + kPage), 1u);
        // Background fetches do not write "Download: " lines, so they can be seen only in the
        // server's list.
        EXPECT_TRUE(app.logStartingWith("Download: ").empty());
        const std::string base = "/apps/oxyra/";
        EXPECT_EQ(requestedNames(app), (std::vector<std::string>{base + variant1, base + variant2}));
        // The two values must differ: the variant is on disk exactly when the server did not fail
        // it.
        EXPECT_NE(std::filesystem::exists(app.app.documents() / variant1), c.serverFails);
        EXPECT_TRUE(png::fileLooksWhole(app.app.documents() / variant2));
        // A background failure costs the user nothing: no alert, the page stays.
        EXPECT_FALSE(app.app->rt().alerts.isOpen());
        EXPECT_EQ(app.app->scene(), kContentScene);
        EXPECT_EQ(app.logStartingWith("Background download failed: ").size(), c.serverFails ? 1u : 0u);
    }
}

TEST(CourseContent, AVariantStillOnItsWayIsNotAskedForAgainByTheNextPageBuild) {
    // The first picture is here without its variant, the second not at all:
    // the pass for the second builds the page again while the variant is held.
    CourseApp app;
    app.app->settleDownloads(false);
    app.store(name("iphone", 1));
    const std::string variant1 = CourseApp::variant(name("iphone", 1));
    std::filesystem::remove(app.app.documents() / variant1);
    app.server.gate(variant1);
    app.openCourseMenu();
    app.tapRow(kPage);
    // Both pictures are placed while the variant is still held, so the page does not wait for it.
    ASSERT_TRUE(app.framesUntil([&] { return app.shownPage().size() == 2; }));
    EXPECT_EQ(app.app.countLogged("Creating content: " + kPage), 2u);
    app.server.permitGated(variant1);
    ASSERT_TRUE(app.framesUntil([&] { return std::filesystem::exists(app.app.documents() / variant1); }));
    const auto asked = app.server.requested();
    // The second build finds the variant still missing on disk and must recognise that its request
    // is already running. Without that, the count would be 2.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/apps/oxyra/" + variant1), 1);
}

TEST(CourseContent, WithoutParametersOnlyTheIndicatorTurnsAndBackAlwaysLeadsSomewhere) {
    CourseApp app;
    // Opens the viewer without the entry that says which page to show, so no build is started and
    // no scroll view exists.
    ASSERT_TRUE(app.app->rt().scenes.gotoScene(kContentScene, {}));
    app.app->advance(600);
    Scene& viewer = *app.app->rt().scenes.find(kContentScene);
    EXPECT_TRUE(indicatorShown(viewer));
    EXPECT_FALSE(scrollViewOf(viewer));
    EXPECT_FALSE(app.app.logged("Creating content: "));
    EXPECT_EQ(app.app.ctx().globals.navigationBar->backTarget(), kCourseMenu);
    app.back();
    app.app->advance(600);
    EXPECT_EQ(app.app->scene(), kCourseMenu);
    // A page whose way back names no scene of the app leads back to the course menu.
    app.store(name("iphone", 1));
    app.store(name("iphone", 2));
    // Passes a real page entry with an unknown scene as its way back. The page must still be
    // shown, with only the back target replaced.
    ASSERT_TRUE(app.app->rt().scenes.gotoScene(
        kContentScene,
        {.params = {{"content", entryOf(mainPages()[5], "english")}, {"previousScene", "no.such"}}}));
    app.app->advance(600);
    EXPECT_EQ(app.shownPage().size(), 2u);
    EXPECT_EQ(app.app.ctx().globals.navigationBar->backTarget(), kCourseMenu);
}

}  // namespace
}  // namespace oxyra::testing
