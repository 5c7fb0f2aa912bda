/*
 * Holds stateless functions that work on the `AppContext` passed in: translation, shared screen
 * pieces, scoring, time texts, the scoreboard order and folders. `getLanguage` sets the language
 * that `L` reads on each call, so texts built before a change keep their old wording. Time texts
 * run both ways: `getTimeAsStr` writes them, and `sortScoreboard` reads them back through
 * `timeTextSeconds` to settle equal scores. Missing or malformed data mostly leads to a fallback
 * value rather than an error.
 */
#include "appdata/common/helper.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/system/files.hpp"

namespace oxyra::appdata::helper {
namespace fs = std::filesystem;

bool isTall(const AppContext& ctx) { return ctx.globals.DEVICE == "iphone5"; }
bool isIphone(const AppContext& ctx) {
    return ctx.globals.DEVICE == "iphone" || ctx.globals.DEVICE == "iphone5";
}
bool isIpad(const AppContext& ctx) { return ctx.globals.DEVICE == "ipad"; }

// Walks the table as lookup, then key, then language, and checks the type at each level, so a
// table not yet loaded or wrongly shaped shows the key instead of failing.
std::string L(const AppContext& ctx, const std::string& key) {
    const auto& table = ctx.globals.TRANSLATIONS;
    if (!table || !table->is_object()) return key;
    auto lookup = table->find("lookup");
    if (lookup == table->end() || !lookup->is_object()) return key;
    auto entry = lookup->find(key);
    if (entry == lookup->end() || !entry->is_object()) return key;
    auto text = entry->find(ctx.globals.LANGUAGE);
    if (text == entry->end() || !text->is_string()) return key;
    return text->get<std::string>();
}

std::string getLanguage(AppContext& ctx) {
    std::string language = "english";
    if (auto saved = ctx.file_io.loadData(ctx.app.files.settings); saved && saved->is_object()) {
        auto it = saved->find("language");
        // A key the app does not know would show every text as its key: English instead.
        if (it != saved->end() && it->is_string() && ctx.settings.isLanguage(it->get<std::string>()))
            language = it->get<std::string>();
    }
    // The global and the text engine's preference for Chinese glyphs are set together, also when
    // falling back to English, so that neither keeps a value from an earlier language.
    ctx.globals.LANGUAGE = language;
    ctx.rt.text->preferChineseHan(language == "chinese");
    return language;
}

void addFooter(AppContext& ctx, Group*, bool animate, double delayMs) {
    Services& rt = ctx.rt;
    const float W = ctx.globals.W, H = ctx.globals.H;
    auto footer = rt.display.newGroup(&rt.stage.root());
    auto vandra = rt.display.newImage(footer.get(), "images/common/logos/vandra-small.png", 45, 30);
    vandra->anchorX = 0, vandra->anchorY = 1;
    vandra->x = 8, vandra->y = H - 6;
    auto tivex = rt.display.newImage(footer.get(), "images/common/logos/tivex-small.png", 50, 15);
    tivex->anchorX = 1, tivex->anchorY = 1;
    tivex->x = W - 8, tivex->y = H - 15;
    if (ctx.globals.updated) {
        const auto& fonts = ctx.app.fonts;
        auto note = rt.display.newText(footer.get(), {L(ctx, "Updated"), fonts.imagoBoo, 11, 0, TextAlign::Center},
                                       ctx.app.colours.black.color());
        note->x = W / 2, note->y = H - 16;
    }
    if (!animate) return;
    footer->isVisible = false;
    // The delayed call holds the footer weakly: if it has gone by then, nothing happens. `rt`
    // refers to the context's services, not to a local, so it stays valid after this function
    // returns, and `H` is copied.
    std::weak_ptr<Group> weak = footer;
    auto slide = [&rt, weak, H] {
        auto f = weak.lock();
        if (!f) return;
        f->isVisible = true;
        // The group rests at y 0, so this starts it H - 150 lower and moves it up. With H = 480
        // the start is 330 down, which puts the logos below the screen.
        rt.animator.from(f, {.y = H - 150}, {.time = 1000, .easing = Easing::OutQuad}).detach();
    };
    // The footer lives for the whole run, so its timer is not tied to a scene.
    if (delayMs > 0)
        rt.animator.after(delayMs, slide).detach();
    else
        slide();
}

// `onRelease` must hold a function, since it is called without a test and an empty one would
// throw. The images come from a folder named after the device class, so each class needs its own
// pair.
std::shared_ptr<Button> newSmallButton(AppContext& ctx, Group& parent, const std::string& labelKey,
                                       std::function<void()> onRelease) {
    const auto& fonts = ctx.app.fonts;
    const std::string folder = "images/results/buttons/" + ctx.globals.DEVICE + "/";
    return ctx.rt.widgets.newButton(&parent,
                                    {.defaultFile = folder + "small_button.png",
                                     .overFile = folder + "small_button_select.png",
                                     .width = 145,
                                     .height = 60,
                                     .label = L(ctx, labelKey),
                                     .font = fonts.imagoBoo,
                                     .fontSize = fonts.sizes.smallButton,
                                     .labelColor = ctx.app.colours.white.color(),
                                     .onRelease = [fn = std::move(onRelease)](const TouchEvent&) { fn(); }});
}

std::shared_ptr<Rect> addBg(AppContext& ctx, Group& group, int grey) {
    // Maps 0 to 255 onto the 0 to 1 of a colour channel: 51 becomes 0.2.
    const float g = static_cast<float>(grey) / 255.0f;
    auto r = ctx.rt.display.newRect(&group, 0, 0, ctx.globals.W, ctx.globals.H, Color{g, g, g});
    r->anchorX = r->anchorY = 0;
    return r;
}

// Both limits are inclusive, and the full score is tested first. With min 10, max 12, offsetCalc
// 11 and goodBounds 3, a value of 11.5 gives 1, 13.5 is 2.5 away and gives 0.5, and 15 is 4 away
// and gives 0. NaN fails both tests and gives 0.
double getMiniGameScore(const Range& r, double v) {
    if (r.min <= v && v <= r.max) return 1;
    if (std::fabs(v - r.offsetCalc) <= r.goodBounds) return 0.5;
    return 0;
}

std::string getTimeAsStr(double seconds) {
    if (!(seconds >= 0)) seconds = 0;  // negative or NaN durations read as nothing
    // Works in whole milliseconds: 3725.9 becomes 3725900, which splits into 1 hour, 2 minutes and
    // 5 seconds, "01:02:05". Nothing is rounded up, so 59.999 reads "00:59".
    const auto t = static_cast<long long>(std::floor(seconds * 1000));
    const long long h = t / 3600000;
    const long long m = (t % 3600000) / 60000;
    const long long c = ((t % 3600000) % 60000) / 1000;
    char buf[64];
    if (h == 0)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, c);
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", h, m, c);
    return buf;
}

std::optional<double> timeTextSeconds(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    for (std::size_t j; (j = text.find(':', i)) != std::string::npos; i = j + 1)
        parts.push_back(text.substr(i, j - i));
    // The piece after the last colon. A text ending in a colon yields an empty piece here, which
    // is refused below.
    parts.push_back(text.substr(i));
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    double total = 0;
    for (const auto& p : parts) {
        // Digits only and at most nine of them, so `std::stod` below can neither throw nor accept
        // signs, exponents or spaces. Values above 59 pass: "75:00" is 4500 seconds.
        if (p.empty() || p.size() > 9 || p.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // Each further part shifts the total up by 60: "01:00:05" goes 1, 60, 3605.
        total = total * 60 + std::stod(p);
    }
    return total;
}

namespace {
double scoreOf(const nlohmann::json& e) {
    auto it = e.find("score");
    return it != e.end() && it->is_number() ? it->get<double>() : 0;
}
std::string timeOf(const nlohmann::json& e) {
    auto it = e.find("time");
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}
/// Shorter time first. Two time texts compare by the durations they stand for
/// (so "01:00:05" is longer than "59:00"); texts that are not times compare
/// character by character.
bool shorter(const std::string& a, const std::string& b) {
    auto da = timeTextSeconds(a), db = timeTextSeconds(b);
    if (da && db) return *da < *db;
    return a < b;
}
// A full tie gives false, so a new game is placed after the older ones it equals.
bool beats(const nlohmann::json& fresh, const nlohmann::json& old) {
    const double sn = scoreOf(fresh), so = scoreOf(old);
    if (sn != so) return sn > so;
    return shorter(timeOf(fresh), timeOf(old));
}
}  // namespace

// A single insertion, not a sort: `list` must already run from best to worst, and old entries keep
// their order. A `list` that is not an array counts as empty.
nlohmann::json sortScoreboard(const nlohmann::json& list, const nlohmann::json& entry) {
    nlohmann::json out = nlohmann::json::array();
    bool placed = false;
    if (list.is_array())
        for (const auto& old : list) {
            if (!placed && beats(entry, old)) {
                out.push_back(entry);
                placed = true;
            }
            out.push_back(old);
        }
    // Beating no old entry puts the game last. On a full board it is then the eleventh and is cut
    // off again.
    if (!placed) out.push_back(entry);
    while (out.size() > 10) out.erase(out.end() - 1);
    return out;
}

std::string getToday(const AppContext& ctx) {
    const LocalDate d = ctx.rt.clock.today();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

void unsetPackage(AppContext& ctx, const std::string& name) {
    if (!ctx.modules.isLoaded(name)) return;
    ctx.log("Clearing loaded package " + name);
    ctx.modules.unload(name);
}

bool fileExists(const AppContext& ctx, const std::string& name, BaseDir base) {
    const fs::path p = ctx.rt.paths.resolve(name, base);
    std::error_code ec;
    // The type is checked before opening because on some platforms a folder can be opened as a
    // stream. The `error_code` form reports a failure as false instead of throwing.
    if (!fs::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    return static_cast<bool>(in);
}

// Stops at the first unusable name but keeps the folders already made before it. Callers get no
// result, so they learn of a failure only when they use the path.
void createSubFolders(const AppContext& ctx, const std::vector<std::string>& folders, BaseDir base) {
    fs::path at = ctx.rt.paths.dir(base);
    for (const auto& name : folders) {
        // A name is one folder: no separators, no stepping out of the base.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return;
        at /= name;
        std::error_code ec;
        // A folder that already exists is not an error, so repeated calls do no harm.
        fs::create_directory(at, ec);
    }
}

void createSubFoldersFromFilename(const AppContext& ctx, const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        // Skips empty pieces, so doubled or leading slashes add no folder: "/a//b.txt" gives "a"
        // and "b.txt".
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    if (parts.empty()) return;
    // The last piece always counts as the file: "a/b/c.txt" makes a and a/b, while "a/b/" makes
    // only a.
    parts.pop_back();  // the file name
    createSubFolders(ctx, parts, BaseDir::Documents);
}

}  // namespace oxyra::appdata::helper
