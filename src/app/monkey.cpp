#include "app/monkey.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <string_view>

#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "platform/system/files.hpp"

namespace oxyra {

// ---- the report ------------------------------------------------------------------------

std::vector<std::string> MonkeyReport::unreached() const {
    std::vector<std::string> out;
    for (const auto& id : registered)
        if (!visits.count(id)) out.push_back(id);
    return out;
}

bool MonkeyReport::stalled() const { return longestStay > Monkey::kStallFrames; }

namespace {
/// Virtual time of `frames` frames: "1:02:03" or "2:03".
std::string clockText(std::uint64_t frames) {
    const std::uint64_t s = frames / 60;
    char buf[48];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                      static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    else
        std::snprintf(buf, sizeof buf, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    return buf;
}
}  // namespace

void printMonkeyReport(const MonkeyReport& r, std::ostream& out) {
    out << "monkey: seed " << r.seed << ", " << r.events << " events, " << r.frames << " frames ("
        << clockText(r.frames) << " of virtual time)\n";
    out << "documents at the start: " << r.documents << '\n';
    const std::size_t reached = r.registered.size() - r.unreached().size();
    out << "scenes reached: " << reached << " of " << r.registered.size()
        << " registered (times on screen)\n";
    std::vector<std::string> ids = r.registered;
    for (const auto& [id, n] : r.visits)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (const auto& id : ids) {
        const auto it = r.visits.find(id);
        char count[32];
        std::snprintf(count, sizeof count, "%10llu  ",
                      static_cast<unsigned long long>(it == r.visits.end() ? 0 : it->second));
        out << count << id << (it == r.visits.end() ? "  (not reached)" : "") << '\n';
    }
    out << "events:";
    const char* sep = " ";
    for (const auto& [kind, n] : r.kinds) {
        out << sep << kind << ' ' << n;
        sep = ", ";
    }
    out << "\n  of them keys or text into a field with the keyboard focus: " << r.intoField << '\n';
    char stay[64];
    std::snprintf(stay, sizeof stay, "%.1f s", static_cast<double>(r.longestStay) / 60.0);
    out << "longest stay in one scene: " << stay << " (" << r.longestStayScene
        << "); most frames in one event: " << r.mostFramesInOneEvent << '\n';
    if (r.stalled()) {
        out << "monkey: HANG: " << r.longestStayScene << " stayed on screen for " << clockText(r.longestStay)
            << " of virtual time under random input (seed " << r.seed << ")\n";
    } else if (const auto missing = r.unreached(); missing.empty()) {
        out << "monkey: every registered scene reached (seed " << r.seed << ")\n";
    } else {
        out << "monkey: not reached:";
        for (const auto& id : missing) out << ' ' << id;
        out << " (seed " << r.seed << ")\n";
    }
    out << std::flush;
}

// ---- the generator ----------------------------------------------------------------------

std::uint64_t Monkey::below(std::uint64_t n) {
    if (n <= 1) return 0;
    // Rejection keeps it unbiased; at most a few draws.
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % n + 1) % n;
    std::uint64_t v;
    do v = gen_();
    while (v > limit);
    return v % n;
}

double Monkey::unit() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }

namespace {
float lerp(float a, float b, double t) { return a + static_cast<float>((b - a) * t); }

std::uint64_t framesFor(double ms) {
    return static_cast<std::uint64_t>(std::ceil(ms * 60.0 / 1000.0 - 1e-9));
}
}  // namespace

// ---- targets on screen ---------------------------------------------------------------------

struct Monkey::Target {
    NodePtr node;
    Bounds area;        ///< the part on screen, in content units
    bool taps = false;  ///< listens for taps only (a text with a tap listener)
    bool enabled = true;
    bool rare = false;     ///< the navigation bar's back button where it quits a game
    bool scrolls = false;  ///< a scroll view: its touches only move what it shows
    std::string key;       ///< the scene and the target, for counting its taps
    Point at;              ///< a point where it takes the touch, once found
};

Monkey::Monkey(HeadlessDriver& driver, std::uint64_t seed) : d_(driver), gen_(seed) {
    report_.seed = seed;
    report_.registered = d_.rt().scenes.registered();
    observe();
}

namespace {
Bounds intersect(const Bounds& a, const Bounds& b) {
    if (a.empty || b.empty) return {};
    Bounds r{std::fmax(a.xMin, b.xMin), std::fmax(a.yMin, b.yMin), std::fmin(a.xMax, b.xMax),
             std::fmin(a.yMax, b.yMax), false};
    if (r.xMin >= r.xMax || r.yMin >= r.yMax) return {};
    return r;
}

/// A group's clip box on the stage.
Bounds clipOnStage(const Group& g) {
    Bounds b;
    const Affine m = g.worldTransform();
    const Bounds& c = *g.clip;
    for (Point p :
         {Point{c.xMin, c.yMin}, Point{c.xMax, c.yMin}, Point{c.xMin, c.yMax}, Point{c.xMax, c.yMax}})
        b.add(m.apply(p));
    return b;
}

// The same test as the stage's touch dispatch: what it would skip, the monkey skips.
bool canBeHit(const Node& n) { return (n.isVisible && n.alpha > 0) || n.isHitTestable; }
}  // namespace

void Monkey::collect(const Node& n, const Bounds& clip, std::vector<Target>& out) {
    if (!canBeHit(n)) return;
    Bounds inner = clip;
    if (n.kind() == NodeKind::Group) {
        const auto& g = static_cast<const Group&>(n);
        if (!g.takesInput) return;
        if (g.clip) inner = intersect(clip, clipOnStage(g));
        if (inner.empty) return;
        const auto& kids = g.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect(**it, inner, out);
    }
    const bool touches = static_cast<bool>(n.touchListener()), taps = static_cast<bool>(n.tapListener());
    if (!touches && !taps) return;
    const auto& bar = d_.ctx().globals.navigationBar;
    const bool isBack = bar && bar->backButton().get() == &n;
    // Labelled "Quit", it ends a game; elsewhere it only leads back a menu.
    bool quits = false;
    if (isBack)
        for (const auto& c : bar->backGroup()->children())
            if (c->kind() == NodeKind::Text &&
                static_cast<const Text&>(*c).text() == appdata::helper::L(d_.ctx(), "Quit"))
                quits = true;
    NodePtr self = std::const_pointer_cast<Node>(n.shared_from_this());
    auto add = [&](const Bounds& b, const std::string& what) {
        Bounds area = intersect(b, inner);
        if (area.empty || area.width() < 1 || area.height() < 1) return;
        Target t;
        t.node = self;
        t.area = area;
        t.taps = !touches;
        t.rare = isBack && quits;
        t.scrolls = dynamic_cast<const ScrollView*>(&n) != nullptr;
        if (const auto* button = dynamic_cast<const Button*>(&n)) {
            t.enabled = button->isEnabled();
            t.key = "button \"" + button->label() + "\"";
        } else {
            t.key = n.kind() == NodeKind::Text ? "text" : n.describe();
        }
        const int cx = static_cast<int>((area.xMin + area.xMax) / 40),
                  cy = static_cast<int>((area.yMin + area.yMax) / 40);
        t.key =
            scene_ + " | " + t.key + " " + n.id + what + " @" + std::to_string(cx) + "," + std::to_string(cy);
        out.push_back(std::move(t));
    };
    if (const auto* table = dynamic_cast<const TableView*>(&n)) {
        // Each row on screen is a target of its own.
        for (int i = 1; i <= static_cast<int>(table->rowCount()); ++i)
            if (const TableRow* row = const_cast<TableView*>(table)->row(i); row && row->view)
                add(row->view->contentBounds(), " row " + std::to_string(i));
        return;
    }
    add(n.contentBounds(), "");
}

bool Monkey::reachable(Target& t) {
    // The touch must reach the target first, not something in front of it
    // (an alert's shade, a panel's button).
    for (int attempt = 0; attempt < 4; ++attempt) {
        const Point p = attempt == 0 ? Point{(t.area.xMin + t.area.xMax) / 2, (t.area.yMin + t.area.yMax) / 2}
                                     : inside(t.area);
        const auto hits = d_.rt().stage.touchTargetsAt(p, t.taps);
        if (!hits.empty() && hits.front() == t.node) {
            t.at = p;
            return true;
        }
    }
    return false;
}

std::vector<Monkey::Target> Monkey::targets() {
    Runtime& rt = d_.rt();
    const Bounds screen{0, 0, rt.width(), rt.height(), false};
    std::vector<Target> all;
    if (rt.stage.overlay().isVisible) collect(rt.stage.overlay(), screen, all);
    collect(rt.stage.root(), screen, all);
    // The back button that quits a game ("Quit"): a target only once the
    // scene has offered nothing else to press for five seconds; otherwise only
    // the rare back event presses it. Elsewhere back is a target like any
    // other (it leads back a menu), and a scroll view, whose touches only
    // move what it shows, is nothing else to press.
    if (std::any_of(all.begin(), all.end(),
                    [](const Target& t) { return !t.rare && t.enabled && !t.scrolls; }))
        enabledSeen_ = stay_;
    if (rt.scenes.inTransition() || stay_ - enabledSeen_ < kBackAfterFrames)
        std::erase_if(all, [](const Target& t) { return t.rare; });
    return all;
}

double Monkey::weight(const Target& t) {
    // Enabled ones far more often, and the least tapped of them most.
    double w = (t.enabled ? 1.0 : 0.1) / std::sqrt(1.0 + static_cast<double>(uses_[t.key]));
    // Curiosity: a target whose last tap led to a scene seen often (or kept
    // one seen often on screen) counts for less than one that led somewhere
    // rare, or was never tapped. So the results' "Next Round" wins over
    // "Main Menu", and a whole game gets played now and then.
    if (const auto it = outcome_.find(t.key); it != outcome_.end()) {
        const auto seen = report_.visits.find(it->second);
        w /= 1.0 + static_cast<double>(seen == report_.visits.end() ? 0 : seen->second) / 10.0;
    }
    return w;
}

std::optional<Point> Monkey::pickTarget(std::string* key) {
    std::vector<Target> all = targets();
    while (!all.empty()) {
        std::vector<double> weights;
        double total = 0;
        for (const auto& t : all) {
            const double w = weight(t);
            weights.push_back(w);
            total += w;
        }
        double x = unit() * total;
        std::size_t i = 0;
        while (i + 1 < all.size() && x >= weights[i]) x -= weights[i++];
        Target& t = all[i];
        if (reachable(t)) {
            // A disabled button does nothing: tapping it explores nothing.
            if (t.enabled) ++uses_[t.key];
            if (key) *key = t.key;
            // Somewhere on it, most often the middle.
            if (unit() < 0.5) {
                for (int k = 0; k < 3; ++k) {
                    const Point p = inside(t.area);
                    const auto hits = d_.rt().stage.touchTargetsAt(p, t.taps);
                    if (!hits.empty() && hits.front() == t.node) return p;
                }
            }
            return t.at;
        }
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return std::nullopt;
}

Point Monkey::anywhere() {
    Runtime& rt = d_.rt();
    // Now and then just off the content area, where a phone's letterbox is.
    const float margin = unit() < 0.1 ? 20.0f : 0.0f;
    return {lerp(-margin, rt.width() + margin, unit()), lerp(-margin, rt.height() + margin, unit())};
}

Point Monkey::inside(const Bounds& b) {
    const float mx = b.width() * 0.1f, my = b.height() * 0.1f;
    return {lerp(b.xMin + mx, b.xMax - mx, unit()), lerp(b.yMin + my, b.yMax - my, unit())};
}

// ---- time and scenes ---------------------------------------------------------------------

void Monkey::observe() {
    const std::string& s = d_.scene();
    if (s == scene_) return;
    scene_ = s;
    stay_ = 0;
    enabledSeen_ = 0;
    ++report_.visits[s];
    d_.ctx().log("Monkey: event " + std::to_string(report_.events + 1) + " (" + kind_ + ") brought " + s);
}

void Monkey::frames(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n && eventFrames_ < kMostFramesPerEvent; ++i) {
        d_.frame();
        ++report_.frames;
        ++eventFrames_;
        ++stay_;
        observe();
        if (stay_ > report_.longestStay) {
            report_.longestStay = stay_;
            report_.longestStayScene = scene_;
        }
    }
}

void Monkey::touch(TouchPhase phase, Point p, int finger) {
    Runtime& rt = d_.rt();
    rt.stage.touch(phase, p.x, p.y, finger, rt.clock.now());
    observe();
}

// ---- the events --------------------------------------------------------------------------

void Monkey::tapTarget() {
    std::string key;
    const auto p = pickTarget(&key);
    if (!p) return tapAnywhere();
    touch(TouchPhase::Began, *p);
    // Most taps are quicker than a frame; some rest a little (a tap still).
    if (unit() < 0.4) frames(1 + below(6));
    touch(TouchPhase::Ended, *p);
    outcome_[key] = scene_;
}

void Monkey::tapAnywhere() {
    const Point p = anywhere();
    touch(TouchPhase::Began, p);
    if (unit() < 0.3) frames(1 + below(4));
    touch(TouchPhase::Ended, p);
}

void Monkey::hold() {
    const Point p = unit() < 0.7 ? pickTarget().value_or(anywhere()) : anywhere();
    touch(TouchPhase::Began, p);
    const std::uint64_t n = 6 + below(85);  // 0.1 to 1.5 s
    for (std::uint64_t i = 0; i < n; ++i) {
        frames(1);
        if (unit() < 0.2)  // a finger is never quite still
            touch(TouchPhase::Moved, {p.x + lerp(-3, 3, unit()), p.y + lerp(-3, 3, unit())});
    }
    touch(unit() < 0.05 ? TouchPhase::Cancelled : TouchPhase::Ended, p);
}

void Monkey::drag() {
    const Point from = unit() < 0.6 ? pickTarget().value_or(anywhere()) : anywhere();
    Point to = anywhere();
    if (unit() < 0.4) to.x = from.x;  // straight up or down, as a plunger or a list moves
    const std::uint64_t n = 1 + below(60);
    touch(TouchPhase::Began, from);
    for (std::uint64_t i = 1; i <= n; ++i) {
        frames(1);
        const double t = static_cast<double>(i) / static_cast<double>(n);
        touch(TouchPhase::Moved, {lerp(from.x, to.x, t), lerp(from.y, to.y, t)});
    }
    touch(TouchPhase::Ended, to);
}

void Monkey::scrub() {
    // Back and forth from a point: rubbing a sample, flicking a list.
    const Point from = unit() < 0.7 ? pickTarget().value_or(anywhere()) : anywhere();
    const bool vertical = unit() < 0.8;
    const float reach = lerp(20, 200, unit());
    const std::uint64_t legs = 2 + below(11), perLeg = 1 + below(12);
    touch(TouchPhase::Began, from);
    Point at = from;
    for (std::uint64_t leg = 0; leg < legs; ++leg) {
        const float sign = leg % 2 == 0 ? 1.0f : -1.0f;
        const Point start = at;
        const Point end =
            vertical ? Point{from.x, from.y + sign * reach / 2} : Point{from.x + sign * reach / 2, from.y};
        for (std::uint64_t i = 1; i <= perLeg; ++i) {
            frames(1);
            const double t = static_cast<double>(i) / static_cast<double>(perLeg);
            at = {lerp(start.x, end.x, t), lerp(start.y, end.y, t)};
            touch(TouchPhase::Moved, at);
        }
    }
    touch(TouchPhase::Ended, at);
}

void Monkey::twoFingers() {
    // A second finger rests (on a target or anywhere) while the first taps or drags.
    const Point rest = unit() < 0.6 ? pickTarget().value_or(anywhere()) : anywhere();
    touch(TouchPhase::Began, rest, 1);
    frames(below(3));
    const Point p = pickTarget().value_or(anywhere());
    touch(TouchPhase::Began, p, 0);
    frames(below(3));
    if (unit() < 0.5) {
        touch(TouchPhase::Moved, {rest.x + lerp(-40, 40, unit()), rest.y + lerp(-40, 40, unit())}, 1);
        frames(below(3));
    }
    if (unit() < 0.5) {
        touch(TouchPhase::Ended, p, 0);
        touch(TouchPhase::Ended, rest, 1);
    } else {
        touch(TouchPhase::Ended, rest, 1);
        touch(TouchPhase::Ended, p, 0);
    }
}

void Monkey::tilt() {
    static constexpr std::array<float, 8> kAngles{0, 20, 45, 90, 180, 270, 315, 340};
    tilt_ = unit() < 0.5 ? kAngles[below(kAngles.size())] : static_cast<float>(unit() * 360);
    d_.tilt(tilt_);
    frames(1);
}

void Monkey::turn() {
    // The device turned over time: to an angle up to more than a whole turn away.
    const float from = tilt_, to = tilt_ + lerp(-400, 400, unit());
    const std::uint64_t n = 5 + below(116);
    for (std::uint64_t i = 1; i <= n; ++i) {
        d_.tilt(std::fmod(lerp(from, to, static_cast<double>(i) / static_cast<double>(n)) + 720.0f, 360.0f));
        frames(1);
    }
    tilt_ = std::fmod(to + 720.0f, 360.0f);
}

void Monkey::gravity() {
    // Mostly what a held device reads; now and then what a sensor reads in a jolt.
    const float range = unit() < 0.1 ? 8.0f : 1.5f;
    d_.gravity(lerp(-range, range, unit()), lerp(-range, range, unit()));
    frames(1);
}

void Monkey::upright() {
    tilt_ = 0;
    d_.tilt(0);
    frames(1);
}

void Monkey::shake() {
    d_.shake(lerp(-3, 3, unit()), lerp(-3, 3, unit()));
    frames(1 + below(3));
}

void Monkey::push() {
    // The device pushed one way for a while: how the maze steers.
    const double a = unit() * 2 * std::numbers::pi;
    const float strength = lerp(0.05f, 1.2f, unit());
    const float ix = strength * static_cast<float>(std::cos(a)),
                iy = strength * static_cast<float>(std::sin(a));
    const std::uint64_t n = 5 + below(56);
    for (std::uint64_t i = 0; i < n; ++i) {
        d_.shake(ix, iy);
        frames(1);
    }
}

void Monkey::key() {
    static constexpr std::array<const char*, 3> kKeys{"Return", "Escape", "Backspace"};
    if (d_.rt().keyboard.hasFocus()) ++report_.intoField;
    if (unit() < 0.2) {
        for (std::uint64_t i = 0, n = 2 + below(19); i < n; ++i) d_.key("Backspace");
        return;
    }
    d_.key(kKeys[below(kKeys.size())]);
}

namespace {
/// One code point as UTF-8, surrogates and all: a sloppy input method sends those too.
std::string encode(std::uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}
}  // namespace

std::string Monkey::oddText() {
    static const std::array<std::string, 30> kTexts{
        "Anna",
        "Dr. M\xC3\xBCller-L\xC3\xBC\x64\x65nscheid",
        "O'Brien \"Jr.\"",
        "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99",                  // Chinese
        "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF",                      // Arabic
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",                      // Hebrew
        "\xF0\x9F\x99\x82",                                      // an emoji
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xE2\x9A\x95\xEF\xB8\x8F",  // a joined emoji
        "e\xCC\x81\xCC\x81\xCC\x81\xCC\x81",                     // stacked accents
        "\xE2\x80\x8B\xE2\x80\x8B",                              // zero-width spaces
        "\xE2\x80\xAE"
        "evil",  // right-to-left override
        std::string(1000, 'W'),
        "   ",
        "\t\n\r",
        "\x7F\x1B[2J",
        "\xFF\xFE\xFD",              // never UTF-8
        "\xC0\xAF",                  // overlong
        "\xED\xA0\x80\xED\xB0\x80",  // surrogates
        "\xF4\x90\x80\x80",          // past U+10FFFF
        "\x80\x80\x80",              // lone continuation bytes
        "abc\xE2\x82",               // cut short
        std::string("a\0b", 3),      // a NUL inside
        "%s%s%n%x",
        "../../../etc/passwd",
        "\\\\\"\"",
        "\xE2\x80\xA8\xE2\x80\xA9",  // line and paragraph separators
        "\xEF\xBB\xBF"
        "BOM",
        "\xE0\xB8\x81\xE0\xB8\xB3\xE0\xB9\x89",  // Thai with marks
        "\xE2\x9D\xA4\xEF\xB8\x8F\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88",
        "\xEF\xBF\xBD\xEF\xBF\xBF"};
    if (unit() < 0.5) return kTexts[below(kTexts.size())];
    // Made up: code points from many scripts, and now and then a raw byte.
    static constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 9> kRanges{{{0x20, 0x7E},
                                                                                     {0x00, 0x1F},
                                                                                     {0xA0, 0x24F},
                                                                                     {0x300, 0x36F},
                                                                                     {0x370, 0x6FF},
                                                                                     {0x4E00, 0x9FFF},
                                                                                     {0xD800, 0xDFFF},
                                                                                     {0x1F300, 0x1FAFF},
                                                                                     {0xFFF0, 0x10FFFF}}};
    std::string s;
    for (std::uint64_t i = 0, n = 1 + below(40); i < n; ++i) {
        if (unit() < 0.05) {
            s += static_cast<char>(below(256));
            continue;
        }
        const auto& [lo, hi] = kRanges[unit() < 0.5 ? 0 : below(kRanges.size())];
        s += encode(lo + static_cast<std::uint32_t>(below(hi - lo + 1)));
    }
    return s;
}

void Monkey::type() {
    if (d_.rt().keyboard.hasFocus()) ++report_.intoField;
    d_.type(oddText());
    frames(below(2));
}

void Monkey::alert() {
    const AlertOptions* a = d_.rt().alerts.current();
    if (!a) return tapAnywhere();
    d_.rt().alerts.pressIndex(1 + static_cast<int>(below(a->buttons.size())));
    observe();
}

void Monkey::back() {
    const auto& bar = d_.ctx().globals.navigationBar;
    if (!bar || !bar->backButton()) return tapAnywhere();
    // Where the button is, shown or not: a finger there finds whatever is.
    const Bounds b = bar->backButton()->contentBounds();
    const Point p = b.empty ? anywhere() : inside(b);
    touch(TouchPhase::Began, p);
    touch(TouchPhase::Ended, p);
}

void Monkey::wait() {
    // One frame to three seconds, short ones the most often (evenly on a log scale).
    const double most = static_cast<double>(framesFor(kLongestWaitMs));
    frames(static_cast<std::uint64_t>(std::floor(std::exp(unit() * std::log(most)))));
}

void Monkey::step() {
    struct Kind {
        const char* name;
        int weight;
        void (Monkey::*run)();
    };
    static constexpr std::array<Kind, 17> kKinds{{{"tap-target", 380, &Monkey::tapTarget},
                                                  {"wait", 170, &Monkey::wait},
                                                  {"tap", 60, &Monkey::tapAnywhere},
                                                  {"hold", 40, &Monkey::hold},
                                                  {"drag", 60, &Monkey::drag},
                                                  {"scrub", 30, &Monkey::scrub},
                                                  {"two-fingers", 15, &Monkey::twoFingers},
                                                  {"tilt", 25, &Monkey::tilt},
                                                  {"turn", 25, &Monkey::turn},
                                                  {"gravity", 10, &Monkey::gravity},
                                                  {"upright", 15, &Monkey::upright},
                                                  {"shake", 20, &Monkey::shake},
                                                  {"push", 20, &Monkey::push},
                                                  {"key", 25, &Monkey::key},
                                                  {"type", 30, &Monkey::type},
                                                  {"alert", 0, &Monkey::alert},
                                                  {"back", 1, &Monkey::back}}};
    eventFrames_ = 0;
    // An alert on screen is answered half the time; a field with the keyboard
    // focus is typed into (or keyed) almost as often.
    auto named = [](std::string_view name) {
        return &*std::find_if(kKinds.begin(), kKinds.end(), [name](const Kind& k) { return k.name == name; });
    };
    const Kind* kind = nullptr;
    const double u = unit();
    if (d_.rt().alerts.isOpen() && u < 0.5)
        kind = named("alert");
    else if (d_.rt().keyboard.hasFocus() && u < 0.45)
        kind = named(u < 0.35 ? "type" : "key");
    if (!kind) {
        int total = 0;
        for (const auto& k : kKinds) total += k.weight;
        int x = static_cast<int>(below(static_cast<std::uint64_t>(total)));
        kind = kKinds.data();
        while (x >= kind->weight) x -= (kind++)->weight;
    }
    kind_ = kind->name;
    (this->*(kind->run))();
    // Input lands between frames; several events may come before the next one.
    if (kind->run != &Monkey::wait && unit() < 0.7) frames(1);
    ++report_.events;
    ++report_.kinds[kind->name];
    report_.mostFramesInOneEvent = std::max(report_.mostFramesInOneEvent, eventFrames_);
}

const MonkeyReport& Monkey::run(std::uint64_t events) {
    for (std::uint64_t i = 0; i < events && !report_.stalled(); ++i) step();
    return report_;
}

// ---- a run from the command line ---------------------------------------------------------------

MonkeyStart monkeyStartFor(std::uint64_t seed) {
    switch (seed % 3) {
        case 1:
            return MonkeyStart::Unlocked;
        case 2:
            return MonkeyStart::Played;
        default:
            return MonkeyStart::Fresh;
    }
}

const char* describe(MonkeyStart start) {
    switch (start) {
        case MonkeyStart::Unlocked:
            return "fresh, the three mini-games unlocked";
        case MonkeyStart::Played:
            return "fresh, the three mini-games unlocked and three games on the scoreboard and in the "
                   "history";
        case MonkeyStart::Fresh:
            break;
    }
    return "fresh (a first launch)";
}

bool prepareMonkeyDocuments(const std::filesystem::path& documents, MonkeyStart start) {
    if (!files::createFolders(documents)) return false;
    if (start == MonkeyStart::Fresh) return true;
    bool ok = files::writeJson(documents / "unlockedMinigames.json",
                               {{"game_1", true}, {"game_2", true}, {"game_3", true}});
    if (start == MonkeyStart::Played)
        ok = files::writeJson(documents / "scores.json",
                              nlohmann::json::array({{{"score", 86}, {"time", "04:12"}, {"stars", 5}},
                                                     {{"score", 59}, {"time", "06:40"}, {"stars", 3}},
                                                     {{"score", 27}, {"time", "09:05"}, {"stars", 0.5}}})) &&
             ok;
    // The same three games in the history, so the Progress view and the weak topics open too.
    if (start == MonkeyStart::Played) {
        nlohmann::json history = nlohmann::json::array();
        for (const auto& [date, score] :
             {std::pair{"2024-03-01T09:00:00", 27}, std::pair{"2024-03-02T09:00:00", 59},
              std::pair{"2024-03-04T09:00:00", 86}})
            history.push_back({{"date", date},
                               {"score", score},
                               {"time", "05:00"},
                               {"stars", 3},
                               {"topics",
                                {{"site", {{"asked", 4}, {"right", score / 30}}},
                                 {"transport", {{"asked", 4}, {"right", 4 - score / 30}}},
                                 {"analysis", {{"asked", 4}, {"right", 2}}}}}});
        ok = files::writeJson(documents / "history.json", history) && ok;
    }
    return ok;
}

int runMonkey(AppOptions opt, std::uint64_t events, std::optional<std::uint64_t> seed, bool ownDocuments,
              std::ostream& out) {
    std::uint64_t s = 0;
    if (seed) {
        s = *seed;
    } else {
        std::random_device device;
        s = (std::uint64_t{device()} << 32) ^ device();
    }
    // The app's own generator gets the seed too: questions and bubbles come the same way each run.
    opt.seed = s;
    if (!opt.pinnedStart) opt.pinnedStart = Clock::parseLocal("2024-03-05T10:00:00");
    std::filesystem::path fresh;
    std::string documents = "the folder given, " + opt.paths.documents.string();
    if (!ownDocuments) {
        fresh = opt.paths.temporary / ("monkey-" + std::to_string(::getpid()) + "-" + std::to_string(s));
        std::error_code ec;
        std::filesystem::remove_all(fresh, ec);
        const MonkeyStart start = monkeyStartFor(s);
        if (!prepareMonkeyDocuments(fresh, start)) {
            std::cerr << "oxyra: cannot prepare the documents folder " << fresh.string() << '\n';
            return 2;
        }
        opt.paths.documents = fresh;
        documents = describe(start);
    }
    MonkeyReport report;
    {
        HeadlessDriver d(std::move(opt));
        d.start();
        Monkey monkey(d, s);
        report = monkey.run(events);
    }
    report.documents = documents;
    printMonkeyReport(report, out);
    if (!fresh.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(fresh, ec);
    }
    return report.stalled() ? 1 : 0;
}

}  // namespace oxyra
