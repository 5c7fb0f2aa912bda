#pragma once
// The app headless: Oxyra on the headless backend. Tests drive it through
// HeadlessDriver; `oxyra --headless --script FILE` through a script.
#include <memory>
#include <string>

#include "app/oxyra_app.hpp"
#include "platform/backend/headless/headless_backend.hpp"

namespace oxyra {

namespace detail {
/// Builds the app before the backend that drives it (a base, so it comes first).
struct OwnsApp {
    explicit OwnsApp(AppOptions opt);
    std::unique_ptr<OxyraApp> owned;
};
}  // namespace detail

class HeadlessDriver : private detail::OwnsApp, public HeadlessBackend {
public:
    explicit HeadlessDriver(AppOptions opt);
    ~HeadlessDriver();

    /// Runs start-up and its first frame.
    void start();

    OxyraApp& app() { return *OwnsApp::owned; }
    appdata::AppContext& ctx() { return OwnsApp::owned->ctx(); }
};

/// `oxyra --headless --script FILE`: 0, 1 when an expectation failed, 2 for a bad script.
int runHeadless(AppOptions opt, const std::string& scriptFile);

}  // namespace oxyra
