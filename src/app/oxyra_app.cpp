#include "app/oxyra_app.hpp"

#include <iostream>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "config.hpp"
#include "platform/core/log.hpp"

namespace oxyra {

namespace {
RuntimeOptions runtimeOptions(AppOptions& o) {
    RuntimeOptions r;
    r.launch = config::launchConfig(o.model, o.pixelWidth, o.pixelHeight);
    r.paths = o.paths;
    r.virtualTime = o.headless;
    r.pinnedStart = o.pinnedStart;
    r.seed = o.seed;
    r.services = std::move(o.services);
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
    setLogSink(nullptr);
    // Scenes first (their destroy handlers use the context), then the context.
    rt_->scenes.clear();
    ctx_.reset();
    rt_.reset();
}

void OxyraApp::start() {
    appdata::AppContext& c = *ctx_;
    Runtime& rt = *rt_;
    appdata::Globals& g = c.globals;
    // 1. The status bar.
    rt.services->hideStatusBar();
    // 2. The debug switch and the debug-log module.
    g.DEBUGGING = opt_.debug;
    // 3. The device class.
    const auto& launch = rt.launch();
    g.DEVICE = config::deviceClass(launch.modelName, launch.pixelWidth, launch.pixelHeight,
                                   [&c](const std::string& l) { c.log(l); });
    // 4. The remote-debugging client is a development aid this build does not carry.
    if (g.DEBUGGING) c.log("Remote debugging client not available in this build");
    // 5. Keep the screen awake.
    rt.services->keepScreenAwake();
    // 6. The content area.
    g.W = rt.width();
    g.H = rt.height();
    g.halfW = g.W / 2;
    g.halfH = g.H / 2;
    // 7.
    g.hasLoaded = false;
    c.app.setContentHost(opt_.contentHost);
    // 8, 9. The translation table and the saved language.
    g.LANGUAGE = "english";
    g.TRANSLATIONS = c.modules.load("etc.config.translations");
    appdata::helper::getLanguage(c);
    // 10. The black backdrop behind all scenes for the rest of the run.
    auto backdrop = rt.display.newRect(&rt.stage.root(), g.halfW, g.halfH, g.W, g.H, Color{0, 0, 0});
    rt.stage.root().toBack(backdrop.get());
    // 11. The one navigation bar, hidden until the main menu shows it.
    g.navigationBar = appdata::header::create(c);
    registerScenes(c);
    // 12. The main menu, without effect or parameters: it plays its entry animation.
    rt.scenes.gotoScene(c.app.scenes.mainMenu, {});
}

}  // namespace oxyra
