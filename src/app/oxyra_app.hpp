#pragma once
// One running Oxyra: the platform runtime, the app context, and start-up.
#include <cstdint>
#include <memory>
#include <string>

#include "appdata/app_context.hpp"
#include "platform/runtime/runtime.hpp"

namespace oxyra {

struct AppOptions {
    std::string model = "Linux";
    int pixelWidth = 640, pixelHeight = 1136;
    Paths paths;
    bool debug = false;
    bool headless = false;
    bool updated = false;  ///< the browser page is a new build since its last start
    std::optional<std::int64_t> pinnedStart;
    std::optional<std::uint64_t> seed;
    std::string contentHost = etc::config::kDefaultContentHost;
    /// The content server's base address, ending in "apps/oxyra/"; when set it
    /// wins over contentHost. A file:// base (the built course tree) lets the
    /// downloader read files; otherwise only http and https are fetched.
    std::string contentBase;
    /// PEM file of the certificate authorities the downloads trust instead of
    /// the system's (a local test server's own certificate). Empty: the system's.
    std::string caFile;
    std::unique_ptr<SystemServices> services;  ///< null: recording (headless) services
    /// Where log lines go (stdout by default); only lines of the debug log.
    std::function<void(std::string_view)> console;
};

class OxyraApp {
public:
    explicit OxyraApp(AppOptions opt);
    ~OxyraApp();

    /// The start-up sequence; the scene manager is asked for the main menu.
    void start();
    /// One frame at app time `now` (ms).
    void frame(double now) { rt_->frame(now); }
    /// Removes and destroys every scene; the app is done.
    void shutdown();
    /// Reads the translation table, and again whenever its file has changed
    /// since: the browser's first pack carries it cut to English (all a first
    /// start in English looks up), a later pack whole.
    void readTexts();

    [[nodiscard]] Runtime& rt() { return *rt_; }
    [[nodiscard]] appdata::AppContext& ctx() { return *ctx_; }

private:
    std::unique_ptr<Runtime> rt_;
    std::unique_ptr<appdata::AppContext> ctx_;
    AppOptions opt_;
    std::uintmax_t textsSize_ = 0;  ///< of the translation table's file when last read
};

}  // namespace oxyra
