#include "app/browser.hpp"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "config.hpp"
#include "etc/config/app.hpp"
#include "platform/backend/draw/canvas.hpp"
#include "platform/system/files.hpp"
#include "platform/backend/web/browser_page.hpp"

namespace oxyra {
namespace {

struct PageOptions {
    std::string contentBase;
    bool updated = false;  ///< the page is a new build since the last start here
};
PageOptions gPage;

/// Takes the page's own options out of `args`; an error text on bad ones.
std::string takePageOptions(std::vector<std::string>& args, PageOptions& page) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--content-base") {
            if (!hasValue) return "--content-base needs an address";
            page.contentBase = args[++i];
            if (!page.contentBase.starts_with("https://") && !page.contentBase.starts_with("http://"))
                return "--content-base needs an http:// or https:// address";
            if (!page.contentBase.ends_with("/")) page.contentBase += '/';
        } else if (args[i] == "--updated") {
            page.updated = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    args = std::move(rest);
    return {};
}

// The page lives as long as the tab: what runs it is never destroyed before.
std::unique_ptr<AppOptions> gOptions;  // until the packs are in
std::unique_ptr<Window> gWindow;
std::unique_ptr<OxyraApp> gApp;

/// The density of pictures the canvas will open on this screen: 1, 2 or 4.
int pictureLevel(const AppOptions& o) {
    const LaunchConfig l = config::launchConfig(o.model, o.pixelWidth, o.pixelHeight);
    const auto name = chooseImageVariant("p.png", pixelsPerUnit(l, o.pixelWidth, o.pixelHeight),
                                         [](const std::filesystem::path&) { return true; });
    return name == "p@4x.png" ? 4 : name == "p@2x.png" ? 2 : 1;
}

/// The language the settings file holds ("" when none is saved). Read here,
/// before the app exists (its scenes read it with helper::getLanguage), to
/// know which fonts the first screen needs.
std::string savedLanguage(const AppOptions& o) {
    const auto j = files::readJson(o.paths.documents / etc::config::AppConfig{}.files.settings,
                                   files::kSavedFileLimit);
    if (j && j->is_object() && j->contains("language") && (*j)["language"].is_string())
        return (*j)["language"].get<std::string>();
    return {};
}

/// What this screen needs before the first frame (the first screen's texts
/// and pictures for its layout class and density, with Latin fonts cut to the
/// interface's texts, the CJK fonts when the saved language needs them, and the
/// data modules when a language other than English is saved),
/// what every other screen needs (the data modules, the whole fonts, the other
/// pictures without words) and what may come while the user is on them.
web::ResourcePacks packsFor(const AppOptions& o) {
    const std::string cls = config::deviceClass(o.model, o.pixelWidth, o.pixelHeight, [](const std::string&) {});
    const std::string suffix = cls + "-" + std::to_string(pictureLevel(o)) + "x.pack";
    web::ResourcePacks p{{"menu-" + suffix}, {"core.pack", "images-" + suffix}, {"words-" + suffix}};
    const std::string language = savedLanguage(o);
    // The first pack's translation table has only what English looks up; a
    // saved language needs the whole one, in core (cached by the visit that saved it).
    if (!language.empty() && language != "english") {
        p.first.push_back("core.pack");
        p.soon.erase(p.soon.begin());
    }
    (language == "japanese" || language == "chinese" ? p.first : p.later).push_back("cjk.pack");
    return p;
}

int start(AppOptions opt) {
    web::keysFromCanvasOnly();
    std::string error;
    gWindow = Window::open({.title = "Oxyra",
                            .pixelWidth = opt.pixelWidth,
                            .pixelHeight = opt.pixelHeight,
                            .fixedPixels = true,
                            .motion = web::deviceMotion},
                           error);
    if (!gWindow) {
        std::cerr << "oxyra: " << error << '\n';
        web::showFailure("The app could not start: " + error);
        return 1;
    }
    opt.services = std::make_unique<web::BrowserServices>();
    gApp = std::make_unique<OxyraApp>(std::move(opt));
    // A name in a script the carried fonts lack brings its face (tools/web/pack.py font).
    gApp->rt().text->fetchMissingFonts(
        [](std::string_view stem) { web::fetchPack("font-" + std::string(stem) + ".pack"); });
    web::persistSavedFiles();
    gWindow->begin(gApp->rt(), [] { gApp->start(); });
    web::connectTextInput(gApp->rt().keyboard);
    web::runForever(*gWindow, [] { gApp->shutdown(); });
    return 0;
}

}  // namespace

int runBrowser(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions cli;
    std::string err = takePageOptions(args, gPage);
    if (err.empty())
        if (auto cliErr = parseCli(args, cli)) err = *cliErr;
    gOptions = std::make_unique<AppOptions>();
    if (err.empty())
        if (auto optErr = appOptions(cli, *gOptions)) err = *optErr;
    // The resources folder is filled by the packs, later.
    if (err.empty())
        if (auto folderErr = gOptions->paths.prepare(false)) err = *folderErr;
    if (!err.empty()) {
        std::cerr << "oxyra: " << err << '\n';
        web::showFailure("The app could not start: " + err);
        return 2;
    }
    if (!gPage.contentBase.empty()) gOptions->contentBase = gPage.contentBase;
    gOptions->updated = gPage.updated;
    // The data modules, fonts and pictures come in packs; the app starts once
    // the first ones are unpacked.
    web::loadResources(
        gOptions->paths.resources, packsFor(*gOptions),
        [](bool ok) {
            if (!ok) return;  // the page says what failed
            start(std::move(*gOptions));
            gOptions.reset();
        },
        [] {
            if (gApp) gApp->readTexts();  // the whole translation table comes with core
            if (gWindow) gWindow->resourcesArrived();
        });
    return 0;
}

}  // namespace oxyra
