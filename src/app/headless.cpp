#include "app/headless.hpp"

#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/display/image.hpp"
#include "platform/display/text.hpp"
#include "platform/system/files.hpp"

namespace oxyra {

HeadlessDriver::HeadlessDriver(AppOptions opt) {
    opt.headless = true;
    app_ = std::make_unique<OxyraApp>(std::move(opt));
    auto motion = std::make_unique<HeldMotion>();
    motion_ = motion.get();
    rt().accelerometer.setSource(std::move(motion));
    const auto& l = rt().launch();
    // Drawn by the canvas's own rasteriser straight into this surface.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, l.pixelWidth, l.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    canvas_ = std::make_unique<Canvas>(surface_, rt().paths, pixelsPerUnit(l, l.pixelWidth, l.pixelHeight));
    rt().setCanvas(canvas_.get());
}

HeadlessDriver::~HeadlessDriver() {
    app_.reset();  // textures of nodes go before the renderer
    canvas_.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

void HeadlessDriver::start() {
    app_->start();
    frame();
}

double HeadlessDriver::now() const { return static_cast<double>(frames_) * 1000.0 / 60.0; }

void HeadlessDriver::frame() {
    ++frames_;
    app_->frame(now());
}

void HeadlessDriver::advance(double ms) {
    // Whole frames: 150 ms is 9 frames, 10 ms is 1.
    const long long n = static_cast<long long>(std::ceil(ms * 60.0 / 1000.0 - 1e-9));
    for (long long i = 0; i < n; ++i) frame();
}

void HeadlessDriver::tap(float x, float y) {
    rt().stage.touch(TouchPhase::Began, x, y, 0, rt().clock.now());
    rt().stage.touch(TouchPhase::Ended, x, y, 0, rt().clock.now());
}

void HeadlessDriver::press(float x, float y) {
    rt().stage.touch(TouchPhase::Began, x, y, 0, rt().clock.now());
}
void HeadlessDriver::move(float x, float y) {
    rt().stage.touch(TouchPhase::Moved, x, y, 0, rt().clock.now());
}
void HeadlessDriver::release(float x, float y) {
    rt().stage.touch(TouchPhase::Ended, x, y, 0, rt().clock.now());
}

void HeadlessDriver::drag(float x1, float y1, float x2, float y2, double ms) {
    press(x1, y1);
    const long long n = std::max(1LL, static_cast<long long>(std::ceil(ms * 60.0 / 1000.0 - 1e-9)));
    for (long long i = 1; i <= n; ++i) {
        frame();
        const float t = static_cast<float>(i) / static_cast<float>(n);
        move(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    release(x2, y2);
}

namespace {
template <class F>
void walkFrontToBack(const Group& g, F&& f) {
    const auto& kids = g.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if ((*it)->kind() == NodeKind::Group) walkFrontToBack(static_cast<const Group&>(**it), f);
        f(*it);
    }
}
}  // namespace

std::shared_ptr<Node> HeadlessDriver::findText(const std::string& text) const {
    std::shared_ptr<Node> found;
    auto look = [&](const NodePtr& n) {
        if (found || n->kind() != NodeKind::Text) return;
        if (static_cast<const Text&>(*n).text() == text && n->effectivelyVisible()) found = n;
    };
    walkFrontToBack(app_->rt().stage.overlay(), look);
    walkFrontToBack(app_->rt().stage.root(), look);
    return found;
}

bool HeadlessDriver::showsText(const std::string& text) const { return findText(text) != nullptr; }

void HeadlessDriver::tapNode(const Node& node) {
    const Bounds b = node.contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

bool HeadlessDriver::tapText(const std::string& text) {
    auto n = findText(text);
    if (!n) return false;
    tapNode(*n);
    return true;
}

void HeadlessDriver::tilt(float degrees) { motion_->holdTilt(degrees); }
void HeadlessDriver::gravity(float gx, float gy) { motion_->holdGravity(gx, gy); }
void HeadlessDriver::shake(float ix, float iy) { motion_->shakeOnce(ix, iy); }
void HeadlessDriver::type(const std::string& text) { rt().keyboard.textInput(text); }

bool HeadlessDriver::key(const std::string& name) {
    if (name == "Return") return rt().keyboard.key(Key::Return), true;
    if (name == "Escape") return rt().keyboard.key(Key::Escape), true;
    if (name == "Backspace") return rt().keyboard.key(Key::Backspace), true;
    return false;
}

bool HeadlessDriver::pressAlert(const std::string& label) { return rt().alerts.press(label); }

std::string HeadlessDriver::scene() const { return app_->rt().scenes.current(); }

void HeadlessDriver::drawFrame() {
    const auto& l = rt().launch();
    rt().draw(*canvas_, l.pixelWidth, l.pixelHeight);
}

bool HeadlessDriver::screenshot(const std::string& file) {
    if (!surface_) return false;
    drawFrame();
    return IMG_SavePNG(surface_, file.c_str()) == 0;
}

namespace {
void dumpNode(const Node& n, const Canvas& canvas, int depth, std::ostringstream& out) {
    const Bounds b = n.contentBounds();
    char buf[160];
    std::snprintf(buf, sizeof buf, " [%.1f %.1f %.1f %.1f] alpha %.2f%s", b.xMin, b.yMin, b.width(),
                  b.height(), n.alpha, n.isVisible ? "" : " hidden");
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << n.describe();
    if (n.kind() == NodeKind::Image && canvas.isMissing(static_cast<const Image&>(n).path()))
        out << " (placeholder)";
    if (!n.id.empty()) out << " id=" << n.id;
    out << buf << '\n';
    if (n.kind() == NodeKind::Group)
        for (const auto& c : static_cast<const Group&>(n).children()) dumpNode(*c, canvas, depth + 1, out);
}
}  // namespace

std::string HeadlessDriver::dump() {
    drawFrame();  // resolves every picture on screen, so placeholders show
    std::ostringstream out;
    dumpNode(rt().stage.root(), *canvas_, 0, out);
    if (rt().stage.overlay().numChildren() > 0) dumpNode(rt().stage.overlay(), *canvas_, 0, out);
    return out.str();
}

// ---- scripts -------------------------------------------------------------

namespace {
/// Splits a line into words; "double quoted" texts are one word, with \" and \\.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& err) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    w += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                w += line[i++];
            }
            if (!closed) {
                err = "unterminated text";
                return false;
            }
            words.push_back("\x01" + w);  // marks a quoted text
            continue;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        words.push_back(w);
    }
    return true;
}

bool isNumber(const std::string& s) {
    if (s.empty() || s[0] == '\x01') return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

struct Shape {
    const char* name;
    const char* args;  // n = number, t = quoted text, w = word, f = file (word or text)
};
const Shape kShapes[] = {
    {"wait", "n"},         {"tap", "nn"},  {"press", "nn"},     {"move", "nn"},       {"release", "nn"},
    {"drag", "nnnnn"},     {"tilt", "n"},  {"gravity", "nn"},   {"shake", "nn"},      {"type", "t"},
    {"key", "w"},          {"alert", "t"}, {"screenshot", "f"}, {"expect-text", "t"}, {"expect-no-text", "t"},
    {"expect-scene", "w"}, {"dump", ""},   {"quit", ""}};
}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::vector<std::string> words;
        std::string err;
        if (!splitWords(line, words, err)) {
            error = "line " + std::to_string(n) + ": " + err;
            return false;
        }
        if (words.empty()) continue;
        ScriptCommand c;
        c.line = n;
        c.name = words[0];
        std::vector<std::string> args(words.begin() + 1, words.end());
        const Shape* shape = nullptr;
        for (const auto& s : kShapes)
            if (c.name == s.name) shape = &s;
        if (c.name == "tap" && args.size() == 1 && args[0][0] == '\x01') {
            c.name = "tap-text";
        } else if (!shape) {
            error = "line " + std::to_string(n) + ": unknown command " + c.name;
            return false;
        } else {
            const std::string spec = shape->args;
            bool ok = args.size() == spec.size();
            for (std::size_t i = 0; ok && i < spec.size(); ++i) {
                const bool quoted = !args[i].empty() && args[i][0] == '\x01';
                if (spec[i] == 'n') ok = isNumber(args[i]);
                if (spec[i] == 't') ok = quoted;
                if (spec[i] == 'w') ok = !quoted && !args[i].empty();
            }
            if (ok && c.name == "key")
                ok = args[0] == "Return" || args[0] == "Escape" || args[0] == "Backspace";
            if (!ok) {
                error = "line " + std::to_string(n) + ": bad arguments for " + c.name;
                return false;
            }
        }
        for (auto& a : args)
            if (!a.empty() && a[0] == '\x01') a.erase(0, 1);
        c.args = std::move(args);
        out.push_back(std::move(c));
    }
    return true;
}

int runScript(HeadlessDriver& d, const std::vector<ScriptCommand>& script, std::ostream& err) {
    auto num = [](const std::string& s) { return static_cast<float>(std::strtod(s.c_str(), nullptr)); };
    for (const ScriptCommand& c : script) {
        const auto& a = c.args;
        auto fail = [&](const std::string& why) {
            err << "line " << c.line << ": " << why << '\n';
            return 1;
        };
        if (c.name == "wait") {
            d.advance(num(a[0]));
        } else if (c.name == "tap") {
            d.tap(num(a[0]), num(a[1]));
        } else if (c.name == "tap-text") {
            if (!d.tapText(a[0])) return fail("no visible text \"" + a[0] + "\" to tap");
        } else if (c.name == "press") {
            d.press(num(a[0]), num(a[1]));
        } else if (c.name == "move") {
            d.move(num(a[0]), num(a[1]));
        } else if (c.name == "release") {
            d.release(num(a[0]), num(a[1]));
        } else if (c.name == "drag") {
            d.drag(num(a[0]), num(a[1]), num(a[2]), num(a[3]), num(a[4]));
        } else if (c.name == "tilt") {
            d.tilt(num(a[0]));
        } else if (c.name == "gravity") {
            d.gravity(num(a[0]), num(a[1]));
        } else if (c.name == "shake") {
            d.shake(num(a[0]), num(a[1]));
        } else if (c.name == "type") {
            d.type(a[0]);
        } else if (c.name == "key") {
            d.key(a[0]);
        } else if (c.name == "alert") {
            if (!d.pressAlert(a[0])) return fail("no alert with a button \"" + a[0] + "\"");
        } else if (c.name == "screenshot") {
            if (!d.screenshot(a[0])) return fail("could not write " + a[0]);
        } else if (c.name == "expect-text") {
            if (!d.showsText(a[0])) return fail("expected a visible text \"" + a[0] + "\"");
        } else if (c.name == "expect-no-text") {
            if (d.showsText(a[0])) return fail("expected no visible text \"" + a[0] + "\"");
        } else if (c.name == "expect-scene") {
            if (d.scene() != a[0]) return fail("expected scene " + a[0] + ", on screen: " + d.scene());
        } else if (c.name == "dump") {
            std::cout << d.dump() << std::flush;
        } else if (c.name == "quit") {
            return 0;
        }
    }
    return 0;
}

int runHeadless(AppOptions opt, const std::string& scriptFile) {
    auto text = files::readWhole(scriptFile);
    if (!text) {
        std::cerr << "oxyra: cannot read script " << scriptFile << '\n';
        return 2;
    }
    std::vector<ScriptCommand> script;
    std::string error;
    if (!parseScript(*text, script, error)) {
        std::cerr << "oxyra: " << scriptFile << ": " << error << '\n';
        return 2;
    }
    HeadlessDriver d(std::move(opt));
    d.start();
    const int rc = runScript(d, script, std::cerr);
    return rc;
}

}  // namespace oxyra
