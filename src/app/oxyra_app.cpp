#include "app/oxyra_app.hpp"

#include <filesystem>
#include <iostream>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/scenes.hpp"
#include "config.hpp"
#include "platform/core/log.hpp"
#include "platform/net/downloader.hpp"
#include "platform/system/files.hpp"

namespace oxyra {

namespace {
RuntimeOptions runtimeOptions(AppOptions& o) {
    RuntimeOptions r;
    r.launch = config::launchConfig(o.model, o.pixelWidth, o.pixelHeight);
    r.paths = o.paths;
    r.virtualTime = o.headless;
    r.pinnedStart = o.pinnedStart;
    r.seed = o.seed;
    r.system = std::move(o.services);
    r.downloads.caBundle = o.caFile;
    r.downloads.allowFileScheme = o.contentBase.starts_with("file://");
    return r;
}
}  // namespace

OxyraApp::OxyraApp(AppOptions opt) : opt_(std::move(opt)) {
    if (!opt_.console) opt_.console = [](std::string_view l) { std::cout << l << '\n' << std::flush; };
    opt_.paths.ensureWritableDirs();
    rt_ = std::make_unique<Runtime>(runtimeOptions(opt_));
    ctx_ = std::make_unique<appdata::AppContext>(*rt_, opt_.console);
    // The platform's own messages (missing pictures, unknown scenes) are debug lines too.
    setLogSink([this](std::string_view l) { ctx_->log(l); });
}

OxyraApp::~OxyraApp() {
    shutdown();
    setLogSink(nullptr);
    ctx_.reset();
    rt_.reset();
}

// Scenes first (their destroy handlers use the context), then the context.
void OxyraApp::shutdown() { rt_->scenes.clear(); }

void OxyraApp::readTexts() {
    static constexpr const char* kTexts = "etc.config.translations";
    appdata::AppContext& c = *ctx_;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(c.modules.fileOf(kTexts), ec);
    if (c.globals.TRANSLATIONS && (ec || size == textsSize_)) return;
    textsSize_ = ec ? 0 : size;
    c.modules.unload(kTexts);
    c.globals.TRANSLATIONS = c.modules.load(kTexts);
}

void OxyraApp::start() {
    appdata::AppContext& c = *ctx_;
    Runtime& rt = *rt_;
    appdata::Globals& g = c.globals;
    // A phone shows the app full screen.
    rt.system->hideStatusBar();
    g.DEBUGGING = opt_.debug;
    // A kill in the middle of a save or a download leaves its temporary file
    // behind; nothing else would remove it. Saved files lie in the documents
    // folder itself, downloaded course images in folders below it.
    const auto removed = [&c](const std::string& name) { c.log("Removed stale temporary file " + name); };
    files::removeStaleTemporaries(rt.paths.documents, removed);
    files::removeStaleFiles(rt.paths.documents, net::partialDownloadOwner, true, removed);
    // The device class picks layouts and picture folders.
    const auto& launch = rt.launch();
    g.DEVICE = config::deviceClass(launch.modelName, launch.pixelWidth, launch.pixelHeight,
                                   [&c](const std::string& l) { c.log(l); });
    // The remote-debugging client is a development aid this build does not carry.
    if (g.DEBUGGING) c.log("Remote debugging client not available in this build");
    // A game played by tilting must not dim halfway.
    rt.system->keepScreenAwake();
    g.W = rt.width();
    g.H = rt.height();
    g.halfW = g.W / 2;
    g.halfH = g.H / 2;
    g.hasLoaded = false;
    g.updated = opt_.updated;
    if (opt_.contentBase.empty())
        c.app.setContentHost(opt_.contentHost);
    else
        c.app.cdn.baseUrl = opt_.contentBase;
    // The saved language wins over English once the table is there.
    g.LANGUAGE = "english";
    readTexts();
    appdata::helper::getLanguage(c);
    // The black backdrop behind all scenes, for the rest of the run.
    auto backdrop = rt.display.newRect(&rt.stage.root(), g.halfW, g.halfH, g.W, g.H, Color{0, 0, 0});
    rt.stage.root().toBack(backdrop.get());
    // The one navigation bar, hidden until the main menu shows it.
    g.navigationBar = appdata::header::create(c);
    appdata::registerScenes(c);
    // The main menu, without effect or parameters: it plays its entry animation.
    rt.scenes.gotoScene(c.app.scenes.mainMenu, {});
}

}  // namespace oxyra
