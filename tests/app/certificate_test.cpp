// The certificate: the name cut for the certificate, and the scene driven
// through the real app as a player would, up to the saved picture and the
// mail composer (recorded, or the desktop's with a stand-in mail program).
//
// With OXYRA_SHOT_DIR set, CertificatePicture also leaves its screenshots and
// saved pictures (a long Japanese name on each device class) in that folder.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/main/certificate/main.hpp"
#include "appdata/main/certificate/name_text.hpp"
#include "platform/text/utf8.hpp"
#include "support/app_harness.hpp"
#include "support/scene_probe.hpp"

namespace oxyra::testing {
namespace {

namespace fs = std::filesystem;
using Scenes = etc::config::AppConfig::Scenes;
using appdata::certificate::CertificateScene;

// ---------------------------------------------------------------- the name

TEST(CertificateName, CutAtThirtyBytesOnWholeCharacters) {
    using appdata::certificate::shownName;
    struct Case {
        const char *name, *shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Anna Lee", "Anna Lee"},
        {"Maximiliane Alexandra Schneide", "Maximiliane Alexandra Schneide"},      // 30 bytes: whole
        {"Maximiliane Alexandra Schneider", "Maximiliane Alexandra Schneide..."},  // 31 bytes
        {"Hans-Jürgen Müller-Ludenschöd", "Hans-Jürgen Müller-Ludensch..."},  // "ö" spans bytes 30 and 31
        {"Dr. 佐藤 美咲 (さとう みさき)", "Dr. 佐藤 美咲 (さとう ..."},       // "み" from byte 30
        {"山田花子ヤマダハナコ太郎", "山田花子ヤマダハナコ..."},              // ten kanji and kana fill 30
        {"Wang Fang 王芳 欧阳娜娜张伟", "Wang Fang 王芳 欧阳娜娜..."},        // "张" from byte 30
        {"Anna 😀😀😀😀😀😀😀", "Anna 😀😀😀😀😀😀..."},                                   // the seventh from byte 30
        // What the reader sees as one character stays whole.
        {"Anna-Lena Schmidt-Junge 👍🏽", "Anna-Lena Schmidt-Junge ..."},   // no thumb without its tone
        {"Familie Schmidt 👨‍👩‍👧‍👦", "Familie Schmidt ..."},  // a joined family
        {"Team Deutschland 🇩🇪🇯🇵", "Team Deutschland 🇩🇪..."},                   // a flag's two letters
        {"Jose Garcia Lopez de la Cruz e\u0301", "Jose Garcia Lopez de la Cruz ..."},  // e + accent
        {"やまだたろうやまだか\u3099", "やまだたろうやまだ..."},                       // か + voicing mark
        {"अनन्या शर्मा", "अनन्या श..."},           // "र्म" is one conjunct: no cut after the virama
        {"ประยุทธ์ จันทร์โอชา", "ประยุทธ์ ..."},     // "จั": a Thai vowel sign stays on its letter
    };
    for (const Case& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << c.name;
}

TEST(CertificateName, OnlyBlanksIsNoName) {
    using appdata::certificate::isBlankName;
    const char* blanks[] = {
        "",
        " ",
        "     ",
        "\u3000\u3000",
        " \u00a0 ",                                    // spaces, no-break, ideographic
        "\u2003\u2002\u2009\u200a\u202f\u205f\u1680",  // em, en, thin, hair ... spaces
        "\u200b",
        "\u200c\u200d",
        "\ufeff",
        "\u2060",  // zero-width, joiners, BOM, word joiner
        "\u200e\u200f\u061c",
        "\u202a\u202b\u202c\u202d\u202e",  // bidi marks and embeddings
        "\u2066 \u2067 \u2068 \u2069",     // bidi isolates
        "\u00ad\u034f\u3164\ufe0f",
        "\U000e0001\U000e0041",  // soft hyphen, fillers, selectors, tags
    };
    for (const char* blank : blanks) EXPECT_TRUE(isBlankName(blank)) << blank;
    for (const char* name : {"a", "  Lee ", "\u3000山田", "😀", "\u200bA", "\u2066Ann\u2069", "\xff"})
        EXPECT_FALSE(isBlankName(name)) << name;
}

TEST(CertificateName, FitsOnOneLineSmallerThenCut) {
    using appdata::certificate::fitOnOneLine;
    // A stand-in font: every character (code point) half the font size wide.
    const auto measure = [](const std::string& text, float size) {
        std::size_t chars = 0;
        for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
        return static_cast<float>(chars) * size / 2;
    };
    struct Case {
        const char* shown;
        const char* fitted;
        float size;
    };
    // 100 wide: 12 characters at 16, 14 at 14, 18 at 11, the smallest.
    const Case cases[] = {
        {"Anna Lee", "Anna Lee", 16},
        {"Anna-Lena Lee", "Anna-Lena Lee", 15},                           // 13: one size smaller
        {"Anna-Lena Schmidt", "Anna-Lena Schmidt", 11},                   // 17: only at the smallest
        {"Anna-Lena Schmidt-Junge", "Anna-Lena Schmi...", 11},            // 23: cut to 15 and "..."
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW...", "WWWWWWWWWWWWWWW...", 11},  // the byte cut's "..." once
        {"山田花子山田花子山田花子山田花子山田花子", "山田花子山田花子山田花子山田花...", 11},
        {"Team 🇩🇪🇯🇵🇫🇷🇮🇹🇪🇸🇳🇱", "Team 🇩🇪🇯🇵🇫🇷🇮🇹🇪🇸🇳🇱", 11},     // 17 code points: whole at 11
        {"Team Germany! 🇩🇪🇯🇵🇫🇷", "Team Germany! ...", 11},  // 15 would be half a flag
    };
    for (const Case& c : cases) {
        const auto fit = fitOnOneLine(c.shown, 100, 16, 11, measure);
        EXPECT_EQ(fit.text, c.fitted) << c.shown;
        EXPECT_FLOAT_EQ(fit.size, c.size) << c.shown;
        EXPECT_LE(measure(fit.text, fit.size), 100) << c.shown;
    }
}

// ---------------------------------------------------------------- the scene

/// The app on the main menu, the certificate one slide away.
struct Certificate {
    explicit Certificate(Device d = kIphone5) : app(d) {
        app->start();
        app->advance(1500);  // the footer is in place once the certificate has slid in
        auto& scenes = app->rt().scenes;
        if (!scenes.isRegistered(Scenes::certificate))
            scenes.registerScene(Scenes::certificate,
                                 [this] { return std::make_unique<CertificateScene>(app.ctx()); });
    }
    void finishedGame(int scorePc, const std::string& time, double stars) {
        appdata::game_records::GameTotals t;
        t.scorePc = scorePc, t.time = time, t.minigameScore = stars;
        app.ctx().gamestate.set("last_game_scores", t.toJson());
    }
    /// Goes to the certificate as the overall results do and waits until it has entered.
    void show() {
        ASSERT_TRUE(app->rt().scenes.gotoScene(Scenes::certificate, {Slide::Left, 500}));
        while (app->rt().scenes.inTransition()) app->frame();
        app->frame();
    }
    CertificateScene& scene() {
        return dynamic_cast<CertificateScene&>(*app->rt().scenes.find(Scenes::certificate));
    }
    RecordingServices& mails() { return dynamic_cast<RecordingServices&>(*app->rt().system); }
    fs::path picture() { return app->rt().paths.temporary / "certificate.png"; }
    bool keyboardOnField() { return app->rt().keyboard.focus() == scene().nameField(); }
    /// Taps the name label and types, as a player does.
    void typeName(const std::string& name) {
        app->tapNode(*scene().nameLabel());
        app->type(name);
    }
    /// Taps "Email Certificate"; the composer answers in the next frame.
    void email() {
        app->tapNode(*scene().emailButton());
        app->frame();
    }
    /// Runs frames until a mail program started by the desktop's composer
    /// has ended and been heard (a few seconds of real time at most).
    void settleMail() {
        for (int i = 0; i < 500 && app->rt().system->waiting(); ++i) {
            app->frame();
            if (app->rt().system->waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(app->rt().system->waiting());
    }
    const AlertOptions* alert() { return app->rt().alerts.current(); }

    AppHarness app;
};

/// Screen bounds of a part of the certificate as they lie on the picture:
/// on screen the certificate is a smaller preview of it.
Bounds onPicture(const CertificateScene& s, const Bounds& b) {
    const Group& p = *s.preview();
    const float k = p.xScale;
    return {(b.xMin - p.x) / k, (b.yMin - p.y) / k, (b.xMax - p.x) / k, (b.yMax - p.y) / k, b.empty};
}

void expectNear(float actual, float expected, const char* what) {
    EXPECT_NEAR(actual, expected, 0.01f) << what;
}

TEST(CertificateScene, ScoreLineOfTheLastGame) {
    struct Case {
        bool finished;
        int percent;
        const char* time;
        double stars;
        const char *line, *row;
    };
    const Case cases[] = {
        {false, 0, "", 0, "0%, Time: --:--", "XXXXXX"},  // no finished game in this run
        {true, 86, "12:34", 2.5, "86%, Time: 12:34", "FFHXXX"},
        {true, 100, "01:02:03", 6, "100%, Time: 01:02:03", "FFFFFF"},
        {true, 0, "00:41", 0.5, "0%, Time: 00:41", "HXXXXX"},
    };
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.line) + " on " + d.model + " " + std::to_string(d.height));
            Certificate g(d);
            if (c.finished) g.finishedGame(c.percent, c.time, c.stars);
            g.show();
            const auto& s = g.scene();
            const auto& globals = g.app.ctx().globals;
            EXPECT_EQ(s.scoreText()->text(), c.line);
            EXPECT_TRUE(g.app->showsText(c.line));
            EXPECT_EQ(starRows(*s.certificate()), std::vector<std::string>{c.row});

            // The text, then six 12-unit stars 9.6 apart, the first one's middle
            // 10 after the text, 2 below its middle; the whole line centred.
            const Bounds text = onPicture(s, s.scoreText()->contentBounds());
            const Bounds stars = onPicture(s, s.stars()->contentBounds());
            const bool tall = globals.DEVICE == "iphone5";
            expectNear(text.yMin, globals.halfH + (tall ? 86 : 112), "top");
            expectNear(stars.xMin + 6, text.xMax + 10, "first star");
            expectNear(stars.width(), 5 * 9.6f + 12, "row width");
            expectNear(stars.height(), 12, "star size");
            expectNear((stars.yMin + stars.yMax) / 2, (text.yMin + text.yMax) / 2 + 2, "star middle");
            expectNear((text.xMin + stars.xMax) / 2, globals.halfW, "centred");
        }
    }
}

TEST(CertificateScene, LayoutPerDeviceClassAndLanguage) {
    struct Case {
        Device device;
        const char* language;
        const char *folder, *menu, *email, *placeholder;
        float buttonW, buttonH, nameTop;
    };
    const Case cases[] = {
        {kIphone, "english", "iphone", "Main Menu", "Email Certificate", "Enter your name here", 145, 60,
         230},
        {kIphone5, "german", "iphone5", "Hauptmenü", "E-Mail senden", "Namen hier eingeben", 145, 99, 229},
        {kIpad, "japanese", "ipad", "メインメニュー", "メールで送信", "ここに名前を入力", 165, 60, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Certificate g(c.device);
        g.app.ctx().globals.LANGUAGE = c.language;
        g.show();
        const auto& s = g.scene();
        const auto& G = g.app.ctx().globals;

        // The four parts of the picture, in this order.
        const auto& parts = s.certificate()->children();
        ASSERT_EQ(parts.size(), 4u);
        const auto& background = static_cast<const Image&>(*parts[0]);
        ASSERT_EQ(background.kind(), NodeKind::Image);
        EXPECT_EQ(background.path(),
                  std::string("images/certificate/") + c.folder + "/" + c.language + "/cert.png");
        const Bounds bg = onPicture(s, background.contentBounds());
        expectNear(bg.xMin, 0, "background left");
        expectNear(bg.yMin, 0, "background top");
        expectNear(bg.xMax, G.W, "background right");
        expectNear(bg.yMax, G.H, "background bottom");
        EXPECT_EQ(parts[1], s.nameLabel());
        EXPECT_EQ(parts[2], s.scoreText()->parent()->shared_from_this());
        EXPECT_EQ(parts[3], s.date());

        // The name label: the placeholder, centred in its 300 x 26 box.
        EXPECT_EQ(s.nameLabel()->text(), c.placeholder);
        const Bounds name = onPicture(s, s.nameLabel()->contentBounds());
        expectNear(name.xMin, G.halfW - 150, "name box left");
        expectNear(name.width(), 300, "name box width");
        expectNear((name.yMin + name.yMax) / 2, c.nameTop + 13, "name box middle");
        EXPECT_EQ(s.nameLabel()->style().align, TextAlign::Center);

        // Today's date at the top edge, 5 from the right.
        EXPECT_EQ(s.date()->text(), "05/03/2024");
        expectNear(onPicture(s, s.date()->contentBounds()).xMax, G.W - 5, "date right");
        expectNear(onPicture(s, s.date()->contentBounds()).yMin, 0, "date top");
        EXPECT_FLOAT_EQ(s.date()->style().size, 11);

        // The field: 300 x 26, at twice the content height, out of sight.
        const Bounds field = s.nameField()->contentBounds();
        expectNear(s.nameField()->y, 2 * G.H, "field");
        expectNear(field.width(), 300, "field width");
        expectNear(field.height(), 26, "field height");
        EXPECT_GT(field.yMin, G.H);

        // The buttons: 10 from the left edge and 10 apart, their tops 140 below the middle.
        auto menu = buttonsLabelled(g.scene().view(), c.menu);
        auto email = buttonsLabelled(g.scene().view(), c.email);
        ASSERT_EQ(menu.size(), 1u);
        ASSERT_EQ(email.size(), 1u);
        const Bounds m = menu[0]->contentBounds(), e = email[0]->contentBounds();
        expectNear(m.xMin, 10, "menu left");
        expectNear(e.xMin, m.xMax + 10, "email left");
        expectNear(m.yMin, G.halfH + 140, "menu top");
        expectNear(e.yMin, G.halfH + 140, "email top");
        expectNear(m.width(), c.buttonW, "button width");
        expectNear(m.height(), c.buttonH, "button height");
        EXPECT_TRUE(
            showsImage(*menu[0], std::string("images/results/buttons/") + c.folder + "/small_button.png"));

        // The white patch: 60 x 30, centred, its top 35 above the bottom.
        const Bounds p = onPicture(s, s.whitePatch()->contentBounds());
        expectNear(p.xMin, G.halfW - 30, "patch left");
        expectNear(p.yMin, G.H - 35, "patch top");
        expectNear(p.xMax, G.halfW + 30, "patch right");
        expectNear(p.yMax, G.H - 5, "patch bottom");

        // The bar: the title, no way back.
        EXPECT_EQ(G.navigationBar->title()->text(), std::string(c.language) == "english"  ? "Certificate"
                                                    : std::string(c.language) == "german" ? "Zertifikat"
                                                                                          : "修了証");
        EXPECT_FALSE(G.navigationBar->backGroup()->isVisible);
    }
}

// On screen the certificate is shown whole between the bar and the buttons:
// nothing a player reads or taps lies under another. With OXYRA_SHOT_DIR set,
// it leaves a screenshot of each device class and language there.
TEST(CertificateScene, NothingOverlapsOnScreen) {
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        for (const char* language : {"english", "german", "japanese"}) {
            Certificate g(d);
            g.app.ctx().globals.LANGUAGE = language;
            g.finishedGame(100, "01:02:03", 6);
            g.show();
            const auto& G = g.app.ctx().globals;
            SCOPED_TRACE(G.DEVICE + " " + language);
            auto& s = g.scene();
            g.typeName("Maximiliane Schneider");
            g.app->frame();
            if (const char* shots = std::getenv("OXYRA_SHOT_DIR")) {
                fs::create_directories(shots);
                g.app->screenshot(
                    (fs::path(shots) / ("certificate-" + G.DEVICE + "-" + language + ".png")).string());
            }
            // The artwork's three skill icons: circles of radius 14, 80 apart,
            // their middles 170 below the picture's centre (190 on the tall class).
            const float iconY = G.halfH + (G.DEVICE == "iphone5" ? 190 : 170);
            const Bounds iconsOnPicture{G.halfW - 94, iconY - 14, G.halfW + 94, iconY + 14, false};
            const Group& p = *s.preview();
            const auto onScreen = [&](const Bounds& b) {
                return Bounds{p.x + b.xMin * p.xScale, p.y + b.yMin * p.yScale, p.x + b.xMax * p.xScale,
                              p.y + b.yMax * p.yScale, false};
            };
            struct Part {
                const char* name;
                Bounds b;
            };
            const std::vector<Part> parts = {
                {"bar", {0, 0, G.W, G.navigationBar->height(), false}},
                {"date", s.date()->contentBounds()},
                {"name", s.nameLabel()->contentBounds()},
                {"score line", s.scoreText()->parent()->contentBounds()},
                {"icons", onScreen(iconsOnPicture)},
                {"Main Menu", s.mainMenuButton()->contentBounds()},
                {"Email Certificate", s.emailButton()->contentBounds()},
            };
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const Bounds& a = parts[i].b;
                EXPECT_TRUE(a.xMin >= 0 && a.yMin >= 0 && a.xMax <= G.W && a.yMax <= G.H) << parts[i].name;
                for (std::size_t j = i + 1; j < parts.size(); ++j) {
                    const Bounds& b = parts[j].b;
                    const bool apart =
                        a.xMax <= b.xMin || b.xMax <= a.xMin || a.yMax <= b.yMin || b.yMax <= a.yMin;
                    EXPECT_TRUE(apart) << parts[i].name << " and " << parts[j].name;
                }
            }
            // The whole certificate is in sight, below the bar and above the buttons.
            const Bounds c = s.certificate()->contentBounds();
            EXPECT_GE(c.yMin, parts[0].b.yMax);
            EXPECT_LE(c.yMax, parts[5].b.yMin);
        }
    }
}

// The typed name is drawn in the text colour, with a caret while the keyboard
// is open; the placeholder is grey.
TEST(CertificateScene, TheNameLooksEnteredAndTheCaretShowsTheFocus) {
    Certificate g;
    g.show();
    auto& s = g.scene();
    const auto& colours = g.app.ctx().app.colours;
    const auto& label = *s.nameLabel();
    EXPECT_EQ(label.color, colours.grey.color());
    EXPECT_FALSE(s.caret()->isVisible);

    g.app->tapNode(label);
    g.app->frame();
    EXPECT_EQ(label.color, colours.grey.color()) << "the placeholder, while nothing is typed";
    EXPECT_TRUE(s.caret()->isVisible);
    EXPECT_LT(s.caret()->contentBounds().xMax,
              label.contentBounds().xMin + label.contentBounds().width() / 2);

    g.app->type("Anna");
    g.app->frame();
    EXPECT_EQ(label.color, colours.black.color());
    EXPECT_TRUE(s.caret()->isVisible);
    const Bounds caret = s.caret()->contentBounds(), box = label.contentBounds();
    EXPECT_GT(caret.xMin, (box.xMin + box.xMax) / 2) << "after the centred name";
    EXPECT_LT(caret.yMin, (box.yMin + box.yMax) / 2);
    EXPECT_GT(caret.yMax, (box.yMin + box.yMax) / 2);

    g.app->key("Return");
    g.app->frame();
    EXPECT_FALSE(s.caret()->isVisible);
    EXPECT_EQ(label.color, colours.black.color());
    s.nameField()->setText("");
    g.app->frame();
    EXPECT_EQ(label.color, colours.grey.color());
}

TEST(CertificateScene, NameEnteredThroughTheHiddenField) {
    Certificate g;
    g.show();
    auto& s = g.scene();
    const auto label = [&] { return s.nameLabel()->text(); };
    EXPECT_FALSE(g.app->rt().keyboard.hasFocus());
    g.app->type("ignored");  // no focus yet: the keyboard is closed
    g.app->frame();
    EXPECT_EQ(label(), "Enter your name here");

    // A tap on the label opens the keyboard on the field.
    g.app->tapNode(*s.nameLabel());
    EXPECT_TRUE(g.keyboardOnField());
    g.app->type("Ann");
    g.app->type("a\nLee\t");  // a line break and a tab are dropped
    g.app->frame();
    EXPECT_EQ(label(), "AnnaLee");
    g.app->key("Backspace");
    g.app->key("Backspace");
    g.app->frame();
    EXPECT_EQ(label(), "AnnaL");

    // Return closes the keyboard; a new tap opens it again.
    g.app->key("Return");
    EXPECT_FALSE(g.app->rt().keyboard.hasFocus());
    g.app->type("x");
    g.app->tapNode(*s.nameLabel());
    EXPECT_TRUE(g.keyboardOnField());
    // An input method hands over what it composed in one piece.
    g.app->type(" 山田");
    g.app->frame();
    EXPECT_EQ(label(), "AnnaL 山田");
    // Closing the keyboard ("ended") works the same.
    g.app->key("Escape");
    EXPECT_FALSE(g.app->rt().keyboard.hasFocus());
    g.app->tapNode(*s.nameLabel());
    EXPECT_TRUE(g.keyboardOnField());

    // Long names are cut on the certificate; empty and blank ones show the placeholder.
    struct Case {
        const char *typed, *shown;
    };
    const Case cases[] = {
        {"Maximiliane Alexandra Schneider", "Maximiliane Alexandra Schneide..."},
        {"寿限無寿限無五劫の擦り切れ", "寿限無寿限無五劫の擦..."},
        {"   ", "Enter your name here"},
        {"", "Enter your name here"},
    };
    for (const Case& c : cases) {
        s.nameField()->setText("");
        g.app->type(c.typed);
        g.app->frame();
        EXPECT_EQ(label(), c.shown) << c.typed;
    }
}

// Names in scripts that join, reorder or stack their letters go onto the
// certificate as typed (within its 30 bytes). With OXYRA_SHOT_DIR set, each
// leaves certificate-name-N.png there to look at.
TEST(CertificateScene, NamesInAnyScriptAreShownAsTyped) {
    const char* const names[] = {"محمد الأحمد", "דנה לוי", "अनन्या शर्मा", "สมชาย ใจดี",
                                 "Nguye\u0302\u0303n Va\u0306n An", "Omar محمد Haddad"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        Certificate g;
        g.finishedGame(100, "01:02:03", 6);
        g.show();
        g.typeName(names[i]);
        g.app->key("Return");
        g.app->frame();
        EXPECT_EQ(g.scene().nameLabel()->text(), appdata::certificate::shownName(names[i]));
        EXPECT_LE(g.scene().nameLabel()->contentBounds().xMax - g.scene().nameLabel()->contentBounds().xMin, 300.5f);
        if (const char* shots = std::getenv("OXYRA_SHOT_DIR")) {
            fs::create_directories(shots);
            g.app->screenshot((fs::path(shots) / ("certificate-name-" + std::to_string(i + 1) + ".png")).string());
        }
    }
}

TEST(CertificateScene, EmailSavesThePictureAndOpensTheComposer) {
    Certificate g;
    g.finishedGame(86, "12:34", 2.5);
    g.show();
    const std::string name = "Maximiliane Alexandra Schneider-Müller";
    g.typeName(name);
    // Straight on, before a frame has run and with the keyboard still open.
    g.email();
    EXPECT_EQ(g.scene().nameLabel()->text(), "Maximiliane Alexandra Schneide...");
    ASSERT_EQ(g.mails().mails.size(), 1u);
    EXPECT_EQ(g.mails().mails[0].subject, "Vandra Oxyra App Certificate - " + name);  // the whole name
    EXPECT_EQ(g.mails().mails[0].attachment, g.picture());
    EXPECT_TRUE(fs::is_regular_file(g.picture()));
    EXPECT_FALSE(g.alert());

    // The scene stays as it was: the player may change the name and send again.
    EXPECT_TRUE(g.keyboardOnField());
    EXPECT_EQ(g.app->scene(), Scenes::certificate);
    fs::remove(g.picture());
    g.app->key("Backspace");
    g.email();
    ASSERT_EQ(g.mails().mails.size(), 2u);
    EXPECT_EQ(g.mails().mails[1].subject,
              "Vandra Oxyra App Certificate - " + name.substr(0, name.size() - 1));
    EXPECT_TRUE(fs::is_regular_file(g.picture()));

    // In the player's language.
    Certificate de;
    de.app.ctx().globals.LANGUAGE = "german";
    de.show();
    de.typeName("Jürgen");
    de.email();
    ASSERT_EQ(de.mails().mails.size(), 1u);
    EXPECT_EQ(de.mails().mails[0].subject, "Zertifikat der Vandra Oxyra App - Jürgen");
}

// A picture that cannot be saved (here a folder stands in its place) is said,
// and no mail is composed without it.
TEST(CertificateScene, APictureThatCannotBeSavedIsSaid) {
    Certificate g;
    g.show();
    fs::create_directories(g.picture() / "in-the-way");
    g.typeName("Ana");
    g.email();
    ASSERT_TRUE(g.alert());
    EXPECT_EQ(g.alert()->title, "Error");
    EXPECT_EQ(g.alert()->message,
              "The certificate could not be saved as a picture:\n" + g.picture().string());
    EXPECT_TRUE(g.mails().mails.empty());
    EXPECT_TRUE(g.app->pressAlert("Okay"));
    EXPECT_EQ(g.app->scene(), Scenes::certificate);
}

TEST(CertificateScene, EmptyNameIsRefused) {
    // Nothing, spaces, or what shows nothing: em, no-break and ideographic
    // spaces, zero-width characters, the byte order mark, bidi marks.
    for (const char* name : {"", "    ", "\u2003\u2003", "\u00a0\u3000", "\u200b\u200d\ufeff\u2060",
                             " \u200e\u200f\u202a\u202c\u2066\u2069 "}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        Certificate g;
        g.show();
        g.typeName(name);
        g.email();
        ASSERT_TRUE(g.alert());
        EXPECT_EQ(g.alert()->title, "Error");
        EXPECT_EQ(g.alert()->message, "Please enter your name for the certificate");
        EXPECT_EQ(g.alert()->buttons, std::vector<std::string>{"Okay"});
        EXPECT_TRUE(g.mails().mails.empty());
        EXPECT_FALSE(fs::exists(g.picture()));
        EXPECT_TRUE(g.app->pressAlert("Okay"));
        EXPECT_FALSE(g.alert());
        EXPECT_EQ(g.app->scene(), Scenes::certificate);
    }
}

TEST(CertificateScene, ReturnAnswersTheAlertBeforeItClosesTheKeyboard) {
    Certificate g;
    g.show();
    g.app->tapNode(*g.scene().nameLabel());  // the keyboard on the field, nothing typed
    g.email();
    ASSERT_TRUE(g.alert());
    g.app->key("Return");  // "Okay"
    EXPECT_FALSE(g.alert());
    EXPECT_TRUE(g.keyboardOnField()) << "the alert took the key";
    g.app->type("Anna");
    g.app->key("Return");  // no alert up: the keyboard closes
    EXPECT_FALSE(g.app->rt().keyboard.hasFocus());
    g.app->frame();
    EXPECT_EQ(g.scene().nameLabel()->text(), "Anna");
}

TEST(CertificateScene, LongNamesAreCappedAndDrawnOnOneLine) {
    const auto times = [](const std::string& unit, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += unit;
        return s;
    };
    struct Case {
        const char* what;
        std::string typed;
        std::size_t kept;  // characters the field takes
    };
    const Case cases[] = {
        {"200 W", times("W", 200), 100},
        {"100 Ab", times("Ab", 100), 100},
        {"15 W (within the 30-byte cut)", times("W", 15), 15},
        {"15 Ab", times("Ab", 15), 30},
        {"300 kanji", times("寿", 300), 100},
        {"150 emoji", times("😀", 150), 100},
        {"a long German name", "Maximiliane Alexandra Schneider-Müller von Hohenzollern-Sigmaringen", 67},
    };
    Certificate g;
    g.show();
    auto& s = g.scene();
    const auto& G = g.app.ctx().globals;
    const auto engine = g.app->rt().display.textEngine();
    const float nameMiddle = G.halfH - 55 + 13;  // the middle of the name's box on this device
    g.app->tapNode(*s.nameLabel());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.nameField()->setText("");
        // One character at a time, as a keyboard sends them.
        for (std::size_t at = 0; at < c.typed.size();) {
            const std::size_t n = utf8::decodeAt(c.typed, at).length;
            g.app->type(c.typed.substr(at, n));
            at += n;
        }
        g.app->frame();
        const std::string& name = s.nameField()->text();
        std::size_t chars = 0;
        for (unsigned char b : name) chars += (b & 0xC0) != 0x80;
        EXPECT_EQ(chars, c.kept);
        EXPECT_EQ(c.typed.substr(0, name.size()), name) << "not the start of what was typed";
        EXPECT_EQ(utf8::sanitize(name), name) << "a sequence was cut";

        // The label: one line in its 300-unit box, not smaller than 11.
        const auto& label = *s.nameLabel();
        EXPECT_EQ(label.lineCount(), 1) << label.text();
        EXPECT_GE(label.style().size, 11);
        EXPECT_LE(label.style().size, 16);
        const float ink =
            engine->measure({.text = label.text(), .font = label.style().font, .size = label.style().size})
                .width;
        EXPECT_LE(ink, 300) << label.text();
        const Bounds box = onPicture(s, label.contentBounds());
        expectNear(box.xMin, G.halfW - 150, "box left");
        expectNear(box.width(), 300, "box width");
        expectNear((box.yMin + box.yMax) / 2, nameMiddle, "on the underline");
        EXPECT_EQ(utf8::sanitize(label.text()), label.text());
    }
    // The mail carries the name as the field holds it.
    g.email();
    ASSERT_EQ(g.mails().mails.size(), 1u);
    EXPECT_EQ(g.mails().mails[0].subject, "Vandra Oxyra App Certificate - " + s.nameField()->text());
}

TEST(CertificateScene, MainMenuLeavesWithoutTheMenuAnimation) {
    Certificate g;
    g.show();
    EXPECT_TRUE(g.app.logged("Removing scene appdata.menus.main_menu"));
    EXPECT_EQ(g.app.ctx().gamestate.get("lastScene"), Scenes::certificate);
    g.app->frame();
    EXPECT_EQ(g.app->rt().scenes.liveScenes(), std::vector<std::string>{Scenes::certificate});

    g.app->tapNode(*g.scene().nameLabel());  // the keyboard is open as the scene leaves
    ASSERT_TRUE(g.keyboardOnField());
    auto field = g.scene().nameField();
    auto menu = g.scene().mainMenuButton();
    g.app->tapNode(*menu);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(g.scene().emailButton()->isEnabled());
    // Exit: the field is gone, with the keyboard.
    EXPECT_FALSE(g.app->rt().keyboard.hasFocus());
    EXPECT_EQ(field->parent(), nullptr);
    EXPECT_EQ(g.scene().nameLabel()->tapListener(), nullptr);
    field.reset();

    while (g.app->rt().scenes.inTransition()) g.app->frame();
    EXPECT_EQ(g.app->scene(), Scenes::mainMenu);
    // With its entry animation the last row would still be on its way in.
    EXPECT_TRUE(g.app->showsText("Watch Video"));
    EXPECT_FLOAT_EQ(g.app->findText("Watch Video")->x, 110);
    g.app->frame();
    EXPECT_EQ(g.app->rt().scenes.liveScenes(), std::vector<std::string>{Scenes::mainMenu});
    EXPECT_FALSE(g.app->showsText("Email Certificate"));
}

TEST(CertificateScene, NextVisitStartsWithAnEmptyName) {
    Certificate g;
    g.show();
    g.typeName("Anna");
    g.app->tapNode(*g.scene().mainMenuButton());
    while (g.app->rt().scenes.inTransition()) g.app->frame();
    g.app->frame();
    g.show();
    EXPECT_EQ(g.scene().nameField()->text(), "");
    EXPECT_EQ(g.scene().nameLabel()->text(), "Enter your name here");
}

// ---------------------------------------------------------------- the picture

/// A PNG's pixels as RGBA bytes.
struct Pixels {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;

    explicit Pixels(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded) return;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!s) return;
        w = s->w, h = s->h;
        rgba.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(&rgba[static_cast<std::size_t>(y) * w * 4],
                        static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                        static_cast<std::size_t>(w) * 4);
        SDL_FreeSurface(s);
    }
    [[nodiscard]] const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    }
};

/// The share of pixels inside the content rectangle that differ between two
/// pictures (more than 8 in a channel), at `ppu` pixels per content unit.
double differing(const Pixels& a, const Pixels& b, const Bounds& r, float ppu) {
    const int x0 = static_cast<int>(r.xMin * ppu) + 1, x1 = static_cast<int>(r.xMax * ppu) - 1;
    const int y0 = static_cast<int>(r.yMin * ppu) + 1, y1 = static_cast<int>(r.yMax * ppu) - 1;
    int n = 0, diff = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++n;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(a.at(x, y)[c] - b.at(x, y)[c]) > 8) {
                    ++diff;
                    break;
                }
            }
        }
    }
    return n ? static_cast<double>(diff) / n : 0;
}

TEST(CertificatePicture, HoldsTheFourPartsAtTheScreensPixels) {
    const char* shots = std::getenv("OXYRA_SHOT_DIR");
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        Certificate g(d);
        const std::string device = g.app.ctx().globals.DEVICE;
        SCOPED_TRACE(device);
        g.app.ctx().globals.LANGUAGE = "japanese";
        g.finishedGame(86, "12:34", 4.5);
        g.show();
        g.typeName("寿限無寿限無五劫の擦り切れ");
        g.email();
        ASSERT_EQ(g.mails().mails.size(), 1u);
        const Pixels saved(g.picture());
        // The device's pixels (the @2x pictures on these screens), not a 1x copy.
        EXPECT_EQ(saved.w, d.width);
        EXPECT_EQ(saved.h, d.height);
        ASSERT_FALSE(saved.rgba.empty());

        const fs::path dir = g.app->rt().paths.temporary;
        ASSERT_TRUE(g.app->screenshot((dir / "screen.png").string()));
        // The certificate alone at full size: the bar, the footer, the
        // buttons, the patch and the caret hidden, the preview unshrunk.
        auto& s = g.scene();
        std::vector<NodePtr> hidden = {s.mainMenuButton(), s.emailButton(), s.whitePatch(), s.caret()};
        for (const auto& n : g.app->rt().stage.root().children())
            if (n != g.app->rt().sceneLayer) hidden.push_back(n);
        std::vector<bool> was;
        for (const auto& n : hidden) was.push_back(n->isVisible), n->isVisible = false;
        Group& preview = *s.preview();
        const float px = preview.x, py = preview.y, scale = preview.xScale;
        preview.x = preview.y = 0, preview.setScale(1);
        ASSERT_TRUE(g.app->screenshot((dir / "bare.png").string()));
        preview.x = px, preview.y = py, preview.setScale(scale);
        for (std::size_t i = 0; i < hidden.size(); ++i) hidden[i]->isVisible = was[i];
        const Pixels bare(dir / "bare.png");

        const auto& G = g.app.ctx().globals;
        const float ppu = static_cast<float>(d.width) / G.W;
        EXPECT_EQ(differing(saved, bare, {0, 0, G.W, G.H}, ppu), 0.0) << "the picture is the certificate";

        // The name in the text colour: its darkest pixel is the text's dark
        // grey (80), not the placeholder's light grey (194).
        const Bounds name = onPicture(s, s.nameLabel()->contentBounds());
        int darkest = 255;
        for (int y = static_cast<int>(name.yMin * ppu); y < static_cast<int>(name.yMax * ppu); ++y)
            for (int x = static_cast<int>(name.xMin * ppu); x < static_cast<int>(name.xMax * ppu); ++x)
                darkest = std::min<int>(darkest, saved.at(x, y)[1]);
        EXPECT_LT(darkest, 120);

        // The keyboard was open: no caret on the picture.
        ASSERT_TRUE(g.keyboardOnField());
        g.app->key("Return");
        g.app->frame();
        g.email();
        const Pixels closed(g.picture());
        EXPECT_EQ(differing(saved, closed, {0, 0, G.W, G.H}, ppu), 0.0);

        if (shots) {
            fs::create_directories(shots);
            fs::copy_file(dir / "screen.png", fs::path(shots) / ("certificate-screen-" + device + ".png"),
                          fs::copy_options::overwrite_existing);
            fs::copy_file(g.picture(), fs::path(shots) / ("certificate-" + device + ".png"),
                          fs::copy_options::overwrite_existing);
        }
    }
}

// ---------------------------------------------------------------- the desktop's composer

/// Sets PATH for a test and puts it back afterwards.
class DesktopMail : public ::testing::Test {
protected:
    DesktopMail() {
        if (const char* p = std::getenv("PATH")) saved_ = p;
    }
    ~DesktopMail() override { ::setenv("PATH", saved_.c_str(), 1); }

    /// The certificate with the desktop's services, drafts in `drafts`.
    void useDesktop(Certificate& g, const fs::path& drafts) {
        g.app->rt().system = std::make_unique<DesktopServices>(drafts);
    }
    /// A stand-in xdg-email first on PATH: `body` is its shell script.
    void fakeXdgEmail(const std::string& body) {
        const fs::path bin = dir / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-email") << "#!/bin/sh\n" << body << "\n";
        ::chmod((bin / "xdg-email").c_str(), 0755);
        ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    TempDir dir;

private:
    std::string saved_;
};

TEST_F(DesktopMail, TheNameReachesTheMailProgramAsOneArgument) {
    // A stand-in xdg-email that writes each argument it got, NUL-terminated.
    const fs::path out = dir / "args", marker = dir / "m";
    fakeXdgEmail("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out.string() + "'");

    Certificate g;
    useDesktop(g, dir / "drafts");
    g.show();
    const std::string name =
        "O'Brien \"Jo\" $(touch " + marker.string() + "); `touch " + marker.string() + "` & | > x";
    ASSERT_LT(name.size(), 100u);  // the field takes it whole
    g.typeName(name);
    g.email();
    g.settleMail();
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out, std::ios::binary);
    std::vector<std::string> args;
    for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
    EXPECT_EQ(args, (std::vector<std::string>{"--subject", "Vandra Oxyra App Certificate - " + name,
                                              "--attach", g.picture().string()}));
    EXPECT_FALSE(fs::exists(marker));
    // It took the mail: no alert, no draft.
    EXPECT_FALSE(g.alert());
    EXPECT_FALSE(fs::exists(dir / "drafts"));
}

TEST_F(DesktopMail, WhenNoMailProgramOpensTheAlertSaysWhereTheDraftIs) {
    // xdg-email that fails as it does when no mail program is set up, or none at all.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "xdg-email exits 3" : "no xdg-email");
        TempDir d;
        if (installed)
            fakeXdgEmail("exit 3");
        else
            ::setenv("PATH", (d / "nothing-here").c_str(), 1);
        Certificate g;
        useDesktop(g, d / "drafts");
        g.show();
        g.typeName("Anna");
        std::vector<fs::path> drafts;
        for (int send = 1; send <= 2; ++send) {
            g.email();
            g.settleMail();
            ASSERT_TRUE(g.alert());
            EXPECT_EQ(g.alert()->title, "Certificate Saved");
            const std::string lead =
                "No mail program could be opened. The certificate was saved as a mail draft:\n";
            ASSERT_EQ(g.alert()->message.substr(0, lead.size()), lead);
            const fs::path draft = g.alert()->message.substr(lead.size());
            EXPECT_EQ(draft.parent_path(), d / "drafts");
            EXPECT_TRUE(fs::is_regular_file(draft)) << draft;
            drafts.push_back(draft);
            EXPECT_TRUE(g.app->pressAlert("Okay"));
            EXPECT_EQ(g.app->scene(), Scenes::certificate);
        }
        // The second certificate did not take the first one's place.
        EXPECT_NE(drafts[0], drafts[1]);
        for (const auto& f : drafts) EXPECT_TRUE(fs::is_regular_file(f)) << f;
    }
}

TEST_F(DesktopMail, InGermanTheAlertIsGerman) {
    ::setenv("PATH", (dir / "nothing-here").c_str(), 1);
    Certificate g;
    g.app.ctx().globals.LANGUAGE = "german";
    useDesktop(g, dir / "drafts");
    g.show();
    g.typeName("Jürgen");
    g.email();
    g.settleMail();
    ASSERT_TRUE(g.alert());
    EXPECT_EQ(g.alert()->title, "Zertifikat gespeichert");
    EXPECT_EQ(g.alert()->message.rfind("Es konnte kein E-Mail-Programm geöffnet werden.", 0), 0u);
    EXPECT_EQ(g.alert()->buttons, std::vector<std::string>{"OK"});
}

TEST_F(DesktopMail, WhenNotEvenADraftCanBeWrittenTheAlertSaysWhereThePictureIs) {
    ::setenv("PATH", (dir / "nothing-here").c_str(), 1);
    std::ofstream(dir / "blocked") << "x";  // a file stands where the drafts' folder would be
    Certificate g;
    useDesktop(g, dir / "blocked" / "drafts");
    g.show();
    g.typeName("Anna");
    g.email();
    g.settleMail();
    ASSERT_TRUE(g.alert());
    EXPECT_EQ(g.alert()->title, "Certificate");
    EXPECT_EQ(g.alert()->message,
              "No mail program could be opened. The certificate was saved here:\n" + g.picture().string());
    EXPECT_TRUE(fs::is_regular_file(g.picture()));
    EXPECT_TRUE(g.app->pressAlert("Okay"));
    EXPECT_EQ(g.app->scene(), Scenes::certificate);
}

TEST_F(DesktopMail, AnAnswerAfterTheSceneIsGoneIsNotHeard) {
    // The program fails only once the player has left the certificate.
    const fs::path go = dir / "go";
    fakeXdgEmail("while [ ! -e '" + go.string() + "' ]; do sleep 0.01; done; exit 3");
    Certificate g;
    useDesktop(g, dir / "drafts");
    g.show();
    g.typeName("Anna");
    g.email();
    g.app->tapNode(*g.scene().mainMenuButton());
    g.app->advance(1000);
    g.app->frame();
    ASSERT_EQ(g.app->rt().scenes.liveScenes(), std::vector<std::string>{Scenes::mainMenu});
    std::ofstream(go) << "";
    g.settleMail();
    // Nothing is lost: the draft is there; only nobody is left to tell.
    EXPECT_FALSE(g.alert());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "drafts"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace oxyra::testing
