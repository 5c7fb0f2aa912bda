// The videos: the thumbnails on each device class, the addresses a tap opens,
// and the alert of a video whose address is not set (as shipped).
#include <gtest/gtest.h>

#include "appdata/common/helper.hpp"
#include "appdata/main/videos/video_list.hpp"
#include "support/course_app.hpp"

namespace oxyra::testing {
namespace {

// The tests start the app in a harness, tap their way from the main menu to the videos scene, and
// then read what the app holds: the laid-out nodes, the open alert, the recorded addresses and the
// log. A case that needs its own language or its own addresses writes those files first and then
// builds the harness on their directories. The last test needs no app and calls the address and
// parsing functions directly.
constexpr const char* kVideos = "appdata.main.videos.main";
namespace vd = appdata::videos;

// Collects every Button in the scene's view in walk order, and callers take index 0 as video 1.
// The scene is dereferenced without a check, so openVideos has to succeed first. The callers that
// expect exactly three would also notice an extra button in the scene.
std::vector<std::shared_ptr<Button>> thumbnails(AppHarness& app) {
    std::vector<std::shared_ptr<Button>> out;
    walk(app->rt().scenes.find(kVideos)->view(), [&](const NodePtr& n) {
        if (auto b = std::dynamic_pointer_cast<Button>(n)) out.push_back(b);
    });
    return out;
}

// A failed ASSERT here returns only from this helper, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop their own test too. The button's label goes through L, which
// lets the same helper work in each language.
void openVideos(AppHarness& app) {
    app->start();
    app->advance(1000);
    ASSERT_TRUE(app->tapText(appdata::helper::L(app.ctx(), "Watch Video")));
    app->advance(600);
    ASSERT_EQ(app->scene(), kVideos);
}

// The cast is to a reference, so a system object of another type throws std::bad_cast instead of
// giving a null pointer.
RecordingServices& system(AppHarness& app) { return dynamic_cast<RecordingServices&>(*app->rt().system); }

TEST(Videos, ThumbnailsOfEachDeviceClass) {
    struct Case {
        Device device;
        std::string folder;
        float w, h;
    };
    for (const Case& c : {Case{kIphone, "iphone", 300, 116}, Case{kIphone5, "iphone5", 300, 146},
                          Case{kIpad, "ipad", 340, 116}}) {
        SCOPED_TRACE(c.folder);
        AppHarness app(c.device);
        ASSERT_NO_FATAL_FAILURE(openVideos(app));
        const auto buttons = thumbnails(app);
        // Fatal, because the loop below indexes three buttons without checking.
        ASSERT_EQ(buttons.size(), 3u);
        // The first thumbnail starts 10 units below the navigation bar, and each next one a
        // thumbnail's height plus 10 further down. On kIphone5, with height 146, the tops lie 10,
        // 166 and 322 units below the bar.
        float top = app.ctx().globals.navigationBar->height() + 10;
        for (int i = 0; i < 3; ++i) {
            // Files are numbered from 1 and buttons from 0, so buttons[0] must show vid-1.png.
            const std::string file =
                "images/video/buttons/" + c.folder + "/vid-" + std::to_string(i + 1) + ".png";
            EXPECT_TRUE(showsImage(*buttons[i], file)) << file;
            const Bounds b = buttons[i]->contentBounds();
            EXPECT_FLOAT_EQ(b.xMin, 10);
            EXPECT_FLOAT_EQ(b.yMin, top);
            EXPECT_FLOAT_EQ(b.width(), c.w);
            EXPECT_FLOAT_EQ(b.height(), c.h);
            top += c.h + 10;
        }
        auto& bar = *app.ctx().globals.navigationBar;
        EXPECT_EQ(bar.title()->text(), "Videos");
        EXPECT_EQ(bar.backTarget(), course::kMainMenu);
        app->screenshot((app.documents() / "videos.png").string());  // draws every picture
        // Has to follow the screenshot, since pictures are asked of the canvas only when they are
        // drawn.
        EXPECT_TRUE(app->canvas().missingImages().empty());
    }
}

TEST(Videos, CaptionsAreWrittenInTheLanguageOnTheThumbnailBand) {
    struct Case {
        Device device;
        const char* language;
        std::vector<std::string> numbers, captions;
    };
    // The cases mix device classes with accented Latin and Japanese text. The French captions use
    // the curly apostrophe, which is a different character from the straight one.
    const Case cases[] = {
        {kIphone, "english", {"VIDEO 1", "VIDEO 2", "VIDEO 3"},
         {"Arterial puncture", "Mixing the sample", "Delivery to the analyser"}},
        {kIphone5, "german", {"VIDEO 1", "VIDEO 2", "VIDEO 3"},
         {"Arterielle Punktion", "Die Probe mischen", "Übergabe an den Analysator"}},
        {kIpad, "japanese", {"動画 1", "動画 2", "動画 3"}, {"動脈穿刺", "検体の混和", "分析装置への搬送"}},
        {kIphone, "french", {"VIDÉO 1", "VIDÉO 2", "VIDÉO 3"},
         {"Ponction artérielle", "Mélanger l’échantillon", "Remise à l’analyseur"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TempDir docs;
        // Written before the harness is built, so that the app already finds the language when it
        // starts.
        files::writeJson(docs / "settings.json", {{"language", c.language}});
        AppHarness app(c.device, &docs.path());
        ASSERT_NO_FATAL_FAILURE(openVideos(app));
        const Group& view = app->rt().scenes.find(kVideos)->view();
        const auto buttons = thumbnails(app);
        ASSERT_EQ(buttons.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const Bounds thumb = buttons[i]->contentBounds();
            for (const std::string& text : {c.numbers[i], c.captions[i]}) {
                // The search covers the whole scene, not one thumbnail. It is the bounds checks
                // below that tie text i to thumbnail i.
                const Node* node = ptest::findText(view, text);
                ASSERT_TRUE(node) << text;
                // Inside the 26-unit band at the thumbnail's bottom, on one line.
                const Bounds b = node->contentBounds();
                // On a thumbnail 116 units high the text has to lie between 90 and 116 units from
                // its top.
                EXPECT_GE(b.yMin, thumb.yMax - 26) << text;
                EXPECT_LE(b.yMax, thumb.yMax) << text;
                EXPECT_GE(b.xMin, thumb.xMin) << text;
                // The right side keeps 8 units free, the left side none. A thumbnail from x 10 to
                // 310 needs its text to end by 302.
                EXPECT_LE(b.xMax, thumb.xMax - 8) << text;
                // The cast is unchecked and relies on findText returning a Text node. A long
                // caption that wraps would give more than one line and fail here.
                EXPECT_EQ(static_cast<const Text*>(node)->lineCount(), 1) << text;
            }
        }
    }
}

TEST(Videos, AsShippedATapSaysTheVideoIsNotAvailable) {
    TempDir docs;
    files::writeJson(docs / "settings.json", {{"language", "german"}});
    AppHarness app(kIphone5, &docs.path());
    ASSERT_NO_FATAL_FAILURE(openVideos(app));
    // Index 1 is the second video. No resources directory is passed in this test, so the harness
    // uses its default ones.
    app->tapNode(*thumbnails(app)[1]);
    // The alert is examined through this pointer before pressAlert closes it.
    const AlertOptions* alert = app->rt().alerts.current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Videos");
    EXPECT_EQ(alert->message, "Dieses Video ist noch nicht verfügbar.");
    // The tap must lead to the alert alone, with no address handed to the system.
    EXPECT_TRUE(system(app).urls.empty());
    ASSERT_TRUE(app->pressAlert("OK"));
    EXPECT_EQ(app->scene(), kVideos);
}

TEST(Videos, WithAddressesSetATapOpensThePageForTheLanguage) {
    // In this JSON notation a list made only of pairs that start with a string becomes an object,
    // and other lists become arrays. So "videos" is an array of three objects. Video 3 has an
    // empty Chinese address, which is why the Chinese case below opens only two pages.
    const nlohmann::json module = {
        {"watchPage", "https://videos.example.org/watch"},
        {"videos",
         {{{"id", 1},
           {"label", "one"},
           {"video", {{"youtubeId", "abcdefghij1"}, {"chinese", "https://cn.example.org/1"}}}},
          {{"id", 2},
           {"label", "two"},
           {"video", {{"youtubeId", "abcdefghij2"}, {"chinese", "https://cn.example.org/2"}}}},
          {{"id", 3}, {"label", "three"}, {"video", {{"youtubeId", "abcdefghij3"}, {"chinese", ""}}}}}}};
    struct Case {
        const char* language;
        std::vector<std::string> opened;  // by a tap on each thumbnail in turn
    };
    // Spanish expects the same pages as English, which shows that the watch page serves a language
    // other than English, while Chinese uses the addresses of its own.
    for (const Case& c : {Case{"english",
                               {"https://videos.example.org/watch?v=abcdefghij1",
                                "https://videos.example.org/watch?v=abcdefghij2",
                                "https://videos.example.org/watch?v=abcdefghij3"}},
                          Case{"spanish",
                               {"https://videos.example.org/watch?v=abcdefghij1",
                                "https://videos.example.org/watch?v=abcdefghij2",
                                "https://videos.example.org/watch?v=abcdefghij3"}},
                          Case{"chinese", {"https://cn.example.org/1", "https://cn.example.org/2"}}}) {
        SCOPED_TRACE(c.language);
        course::Resources resources({});
        // The new file gets a temporary name and then takes the old one's place. The old
        // videos.json is removed, not written into, so if it were a link, the file behind it would
        // keep its contents.
        files::writeJson(resources.path() / "etc/config/videos.json.tmp", module);
        std::filesystem::remove(resources.path() / "etc/config/videos.json");
        std::filesystem::rename(resources.path() / "etc/config/videos.json.tmp",
                                resources.path() / "etc/config/videos.json");
        TempDir docs;
        files::writeJson(docs / "settings.json", {{"language", c.language}});
        AppHarness app(kIphone5, &docs.path(), &resources.path());
        ASSERT_NO_FATAL_FAILURE(openVideos(app));
        for (const auto& b : thumbnails(app)) {
            app->tapNode(*b);
            // A video without an address leaves an alert open, as the third one does in Chinese.
            // It is closed before the next tap so that it can't stand in the way.
            if (app->rt().alerts.isOpen()) app->rt().alerts.pressIndex(1);
        }
        // Compares the whole list, so a missing, extra or reordered address fails.
        EXPECT_EQ(system(app).urls, c.opened);
        for (const auto& url : c.opened)
            EXPECT_NE(std::find_if(app.log.begin(), app.log.end(),
                                   [&](const std::string& l) {
                                       // rfind with start position 0 can match only at the
                                       // beginning, so this is a prefix test.
                                       return l.rfind("Opening video ", 0) == 0 &&
                                              l.find(url) != std::string::npos;
                                   }),
                      app.log.end())
                << url;
        EXPECT_EQ(app->scene(), kVideos);
    }
}

TEST(Videos, AddressesThatCannotBeOpenedAreNotAvailable) {
    struct Case {
        std::string watchPage, id, chinese, language, address;
    };
    // An empty last field means that the video is not available. The accepted ids have eleven
    // characters, and "-" and "_" are among those allowed. "abcdefghij&" also has eleven, so it is
    // refused for its last character and not for its length. The last row shows that Chinese does
    // not fall back to the watch page.
    const Case cases[] = {
        {"https://v.example.org/watch", "abcdefghijk", "", "english",
         "https://v.example.org/watch?v=abcdefghijk"},
        {"https://v.example.org/watch", "abc-_EFGH09", "", "german",
         "https://v.example.org/watch?v=abc-_EFGH09"},
        {"", "abcdefghijk", "", "english", ""},                                 // no watch page
        {"https://v.example.org/watch", "", "", "english", ""},                 // no id
        {"https://v.example.org/watch", "abcdefghij", "", "english", ""},       // ten characters
        {"https://v.example.org/watch", "abcdefghij&", "", "english", ""},      // not of the site's form
        {"https://v.example.org/watch?x=1", "abcdefghijk", "", "english", ""},  // a query already
        {"javascript:alert(1)", "abcdefghijk", "", "english", ""},
        {"https://", "abcdefghijk", "", "english", ""},
        {"", "", "https://cn.example.org/v/1", "chinese", "https://cn.example.org/v/1"},
        {"", "", "file:///etc/passwd", "chinese", ""},
        {"", "", "https://cn.example.org/a b", "chinese", ""},
        {"https://v.example.org/watch", "abcdefghijk", "", "chinese", ""},  // Chinese needs its own
    };
    for (const Case& c : cases) {
        vd::VideoList list{c.watchPage, {{1, "one", c.id, c.chinese}}};
        EXPECT_EQ(vd::addressFor(list, list.videos[0], c.language), c.address)
            << c.watchPage << " " << c.id << " " << c.chinese << " " << c.language;
    }
    // Entries that are no entries are left out.
    const auto list = vd::parseVideoList(
        {{"videos",
          {{{"id", 2}}, {{"id", 4}}, {{"id", "1"}}, {{"id", 1e30}}, 7, {{"id", 3}, {"video", 5}}}}});
    // Of the six entries, ids 2 and 3 stay, in input order. Dropped are id 4, the string "1", the
    // number 1e30, which no int can hold, and the bare 7. Entry 3 stays although its "video" is a
    // number.
    ASSERT_EQ(list.videos.size(), 2u);
    EXPECT_EQ(list.videos[0].id, 2);
    EXPECT_EQ(list.videos[1].id, 3);
    // A JSON null gives an empty list and no exception.
    EXPECT_TRUE(vd::parseVideoList(nullptr).videos.empty());
}

}  // namespace
}  // namespace oxyra::testing
