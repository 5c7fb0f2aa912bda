#pragma once
// The headless mode: the real app on virtual time, without a window, drawn by
// the software renderer into memory. Tests drive it through HeadlessDriver;
// `oxyra --headless --script FILE` drives it through a script.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/oxyra_app.hpp"

namespace oxyra {

class HeadlessDriver {
public:
    explicit HeadlessDriver(AppOptions opt);
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    /// Runs start-up and its first frame.
    void start();
    /// Advances the virtual clock by whole frames covering `ms`.
    void advance(double ms);
    void frame();
    [[nodiscard]] double now() const;

    // Touch, in content units; finger 0.
    void tap(float x, float y);
    /// Taps the centre of the topmost visible text showing exactly `text`.
    bool tapText(const std::string& text);
    /// Taps the centre of a node's bounds.
    void tapNode(const Node& node);
    void press(float x, float y);
    void move(float x, float y);
    void release(float x, float y);
    void drag(float x1, float y1, float x2, float y2, double ms);

    // Motion and keys.
    void tilt(float degrees);
    void gravity(float gx, float gy);
    void shake(float ix, float iy);
    void type(const std::string& text);
    bool key(const std::string& name);
    bool pressAlert(const std::string& label);

    // What a user could observe.
    bool screenshot(const std::string& file);
    [[nodiscard]] bool showsText(const std::string& text) const;
    [[nodiscard]] std::shared_ptr<Node> findText(const std::string& text) const;
    [[nodiscard]] std::string scene() const;
    /// The display tree: kind, text or picture path, bounds, alpha, visibility.
    std::string dump();

    OxyraApp& app() { return *app_; }
    Runtime& rt() { return app_->rt(); }
    appdata::AppContext& ctx() { return app_->ctx(); }
    Canvas& canvas() { return *canvas_; }
    HeldMotion& motion() { return *motion_; }

private:
    void drawFrame();
    std::unique_ptr<OxyraApp> app_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    HeldMotion* motion_ = nullptr;
    long long frames_ = 0;
};

/// One line of a script.
struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;  ///< texts without their quotes
};

/// Parses a script; on a bad line, fills `error` ("line N: ...") and returns false.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
/// Runs the commands: 0 when all ran through, 1 when an expectation failed.
int runScript(HeadlessDriver& driver, const std::vector<ScriptCommand>& script, std::ostream& err);
/// `oxyra --headless --script FILE`: 0, 1, or 2 for a bad script.
int runHeadless(AppOptions opt, const std::string& scriptFile);

}  // namespace oxyra
