// The picture tree: art/manifest.json against the sources and against the
// built files, the word pictures' texts, the maze picture against the wall
// polygons the ball collides with, and the room the certificate leaves.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/manifest.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The manifest is parsed once and flattened into one record per output picture, and most tests
// walk those records. Some compare them with the app's path rules, the source tree and the word
// texts. Others turn a record's path into a built file's name and check the PNG's header or its
// pixels. The reading helpers report failure through null or zero values, so the tests assert on
// these before they go on.
const fs::path kArt = OXYRA_ART_DIR;
const fs::path kImages = OXYRA_IMAGES_DIR;

// A file that can't be opened gives null and malformed JSON gives a discarded value. Neither is an
// object, so the is_object assertions in the tests catch both.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) return json();
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

const json& manifest() {
    // Parsed on the first call and shared by all tests. It is const, so [] can't add a key, and
    // the keys the tests read this way must exist.
    static const json m = readJson(kArt / "manifest.json");
    return m;
}

// The fields are filled by position in outputs(), so their order here matters.
struct Output {
    std::string path;  // "images/...png"
    std::string source;
    // Width and height in units, which are pixels at scale 1. Several tests read only the first
    // entry, which is enough because SourcesAndOutputsAgree requires all classes to have the same
    // size.
    std::map<std::string, std::array<int, 2>> size;  // by device class
    std::string language;                            // empty unless a words picture
    // A copy of the whole manifest entry, kept for its optional "words" and "maze" keys.
    json picture;
};

// Builds a new list on each call, in manifest order. Outputs of one picture share its source and
// its entry.
std::vector<Output> outputs() {
    std::vector<Output> out;
    for (const auto& pic : manifest()["pictures"])
        for (const auto& o : pic["outputs"]) {
            Output x{o["path"].get<std::string>(),
                     pic["source"].get<std::string>(),
                     {},
                     o.value("language", std::string()),
                     pic};
            for (const auto& [cls, s] : o["size"].items()) x.size[cls] = {s[0].get<int>(), s[1].get<int>()};
            out.push_back(std::move(x));
        }
    return out;
}

/// "images/a/b.png" at scale 2 -> OXYRA_IMAGES_DIR/a/b@2x.png
fs::path builtFile(const std::string& path, int scale) {
    // kImages already stands for the "images/" folder, so that prefix is cut off. The path must
    // begin with it.
    std::string rel = path.substr(std::string("images/").size());
    if (scale != 1) rel.insert(rel.size() - 4, "@" + std::to_string(scale) + "x");
    return kImages / rel;
}

// Reads only the first 24 bytes, without decoding the picture. A PNG starts with an 8-byte
// signature, then the IHDR chunk's length and type, so the width is at byte 16 and the height at
// byte 20. An unreadable, short or foreign file gives 0 by 0, which matches no listed size.
std::array<std::uint32_t, 2> pngSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), 24)) return {0, 0};
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h)) return {0, 0};
    // PNG numbers are big-endian: the bytes 00 00 01 2C give 256 + 44 = 300. The cast comes before
    // the shift because a high byte of 0x80 or more would overflow a signed int.
    auto be = [&](int at) {
        return std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 | std::uint32_t(h[at + 2]) << 8 |
               h[at + 3];
    };
    return {be(16), be(20)};
}

/// An RGBA copy of a PNG, read with SDL_image.
struct Pixels {
    // Zero sizes mean that loading failed.
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::array<int, 4> at(int x, int y) const {
        // Rows follow each other without gaps, four bytes to a pixel. At width 300, pixel (5, 2)
        // starts at (2 * 300 + 5) * 4 = 2420. Nothing checks the range, so callers must stay
        // within w and h.
        const auto* p = &rgba[(std::size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Returns empty Pixels on failure, and each surface is freed once its contents have been taken
// over.
Pixels load(const fs::path& p) {
    Pixels px;
    SDL_Surface* raw = IMG_Load(p.string().c_str());
    if (!raw) return px;
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, which is the order
    // at() reads.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return px;
    px.w = s->w;
    px.h = s->h;
    px.rgba.resize(std::size_t(px.w) * px.h * 4);
    // Copied row by row because a surface's pitch may be larger than four times its width.
    for (int y = 0; y < px.h; ++y)
        std::memcpy(&px.rgba[std::size_t(y) * px.w * 4], static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                    std::size_t(px.w) * 4);
    SDL_FreeSurface(s);
    return px;
}

const std::vector<std::string> kDevices = {"iphone", "iphone5", "ipad"};

// ------------------------------------------------------------ manifest and sources

TEST(ArtManifest, EveryPathTheAppAsksForIsListedForItsDeviceClass) {
    // Fatal, because outputs() indexes the manifest and can't work on a null one.
    ASSERT_TRUE(manifest().is_object()) << "cannot read " << kArt / "manifest.json";
    std::map<std::string, std::set<std::string>> listed;  // path -> device classes
    for (const auto& o : outputs())
        for (const auto& [cls, s] : o.size) listed[o.path].insert(cls);

    // The app's own path rules: {d} device class, {f} navbar/artery folder,
    // {l} language key, {n} a number.
    struct Rule {
        std::string pattern;
        std::vector<std::string> numbers;
    };
    // A rule without numbers stands for one picture. A pattern without {d} is still required for
    // each device class, since the class is part of what is looked up.
    const std::vector<Rule> rules = {
        {"images/common/logos/vandra-small.png", {}},
        {"images/common/logos/tivex-small.png", {}},
        {"images/common/header/navbar/{f}/navbar_bg.png", {}},
        {"images/common/header/buttons/button.png", {}},
        {"images/common/header/buttons/button_over.png", {}},
        {"images/common/header/buttons/settings.png", {}},
        {"images/common/header/buttons/download.png", {}},
        {"images/common/icons/{n}.png",
         {"play", "practice", "scoreboard", "course", "video", "time", "hand", "star", "halfstar", "locked",
          "loading", "round-1", "round-2", "round-3"}},
        {"images/menus/main_menu/buttons/{d}/{n}.png", {"button_bg", "button_bg_select"}},
        {"images/practice/buttons/{n}.png", {"button_bg", "button_bg_select"}},
        {"images/questions/{d}/box/question.png", {}},
        {"images/questions/{d}/buttons/{n}.png", {"answer", "selection", "reverse"}},
        {"images/questions/common/{n}.png", {"correct", "incorrect"}},
        {"images/results/buttons/{d}/{n}.png",
         {"small_button", "small_button_select", "wide_button", "wide_button_select"}},
        {"images/results/score/{d}/{l}/{n}.png", {"totalscore", "practice1", "practice2", "practice3"}},
        {"images/results/score/common/score_pusher.png", {}},
        {"images/results/score/{d}/scoreboard.png", {}},
        {"images/scoreboard/{d}/{n}.png", {"pos_bg", "score_bg"}},
        {"images/video/buttons/{d}/vid-{n}.png", {"1", "2", "3"}},
        {"images/certificate/{d}/{l}/cert.png", {}},
        {"images/minigames/take_a_sample/{n}.png",
         {"drag_plunger", "syringe", "plunger", "syringe_mask", "needle", "tap_syringe", "syringe_markings",
          "bubble"}},
        {"images/minigames/take_a_sample/{f}/artery.png", {}},
        {"images/minigames/common/{n}.png", {"tilt_iphone", "tap_hand", "swipe_hand", "invert_iphone"}},
        {"images/minigames/mix_sample/{n}.png",
         {"palm", "palm_dashed", "sample_roll", "sample1", "sample2", "sample3", "syringe_markings"}},
        {"images/minigames/maze/{n}.png", {"maze", "goal", "ball", "bed"}},
    };
    // Replaces only the first occurrence, which is enough because no pattern holds a placeholder
    // twice. A pattern without the key comes back unchanged.
    auto replace = [](std::string s, const std::string& key, const std::string& v) {
        if (auto at = s.find(key); at != std::string::npos) s.replace(at, key.size(), v);
        return s;
    };
    // Being a set, it folds repeats together: a pattern without {l} gives the same pair for each
    // language and counts once.
    std::set<std::pair<std::string, std::string>> wanted;  // (path, device class)
    for (const auto& rule : rules)
        for (const auto& d : kDevices)
            for (const auto& l : manifest()["languages"])
                for (const auto& n : rule.numbers.empty() ? std::vector<std::string>{""} : rule.numbers) {
                    std::string p = replace(rule.pattern, "{d}", d);
                    // There are only two such folders, so iphone5 shares the one of iphone.
                    p = replace(p, "{f}", d == "ipad" ? "ipad" : "iphone");
                    p = replace(p, "{l}", l.get<std::string>());
                    wanted.insert({replace(p, "{n}", n), d});
                }
    for (const auto& [p, d] : wanted) EXPECT_TRUE(listed[p].count(d)) << p << " is not listed for " << d;
    // With nine languages that is 66 + 5 * 9 = 111 for each class. A tenth language would make it
    // 116, and a new rule changes it too.
    EXPECT_EQ(wanted.size(), 3u * 111);  // 66 pictures and 5 per language, on each device class
}

TEST(ArtManifest, SourcesAndOutputsAgree) {
    const auto all = outputs();
    ASSERT_FALSE(all.empty());
    std::set<std::string> used, paths;
    for (const auto& o : all) {
        used.insert(o.source);
        // insert() reports false in second when the path was there already.
        EXPECT_TRUE(paths.insert(o.path).second) << o.path << " is listed twice";
        EXPECT_TRUE(fs::is_regular_file(kArt / o.source)) << o.path << ": no source " << o.source;
        // Both keys are optional and name a further input file beside the picture's source.
        for (const char* data : {"words", "maze"}) {
            if (o.picture.contains(data)) {
                EXPECT_TRUE(fs::is_regular_file(kArt / o.picture[data].get<std::string>())) << o.path;
            }
        }
        EXPECT_FALSE(o.size.empty()) << o.path;
        for (const auto& [cls, s] : o.size) {
            // Comparing each class with the first makes them all equal, and the build test relies
            // on that.
            EXPECT_EQ(s, o.size.begin()->second) << o.path << ": device classes disagree on the size";
            EXPECT_GT(s[0] * s[1], 0) << o.path;
        }
        // Holds both ways: a words picture must name its language, and other pictures must not
        // have one.
        EXPECT_EQ(o.picture.contains("words"), !o.language.empty()) << o.path;
    }
    // The reverse check, from disk to manifest: an SVG that no output uses is reported.
    for (const auto& e : fs::recursive_directory_iterator(kArt / "images")) {
        if (e.path().extension() != ".svg") continue;
        // generic_string() writes forward slashes on every platform, as the manifest's paths do.
        const std::string rel = fs::relative(e.path(), kArt).generic_string();
        EXPECT_TRUE(used.count(rel)) << rel << " is not the source of any output";
    }
}

TEST(ArtManifest, WordPicturesHaveTextsInEveryLanguage) {
    const json words = readJson(kArt / "text" / "words.json");
    ASSERT_TRUE(words.is_object());
    // Japanese and Chinese share many code points whose shapes differ by region, so each has its
    // own font. All other languages use DejaVu Sans.
    const std::map<std::string, std::string> cjk = {{"japanese", "Noto Sans CJK JP"},
                                                    {"chinese", "Noto Sans CJK SC"}};
    for (const auto& lang : manifest()["languages"]) {
        const std::string l = lang.get<std::string>();
        ASSERT_TRUE(words["fonts"].contains(l)) << l;
        EXPECT_EQ(words["fonts"][l].get<std::string>(), cjk.count(l) ? cjk.at(l) : "DejaVu Sans") << l;
        // The default makes a missing translation fail in the same way as an empty one.
        for (const auto& [key, texts] : words["texts"].items())
            EXPECT_FALSE(texts.value(l, std::string()).empty()) << key << " has no " << l << " text";
    }
}

// ------------------------------------------------------------ built files

TEST(ArtBuild, EveryOutputIsBuiltAtItsPixelSizeForEveryScale) {
    OXYRA_LOAD_BUILT_ART(all, outputs());
    int missing = 0;
    for (const auto& o : all) {
        // The first class's size stands for all of them.
        const auto [w, h] = o.size.begin()->second;
        for (const auto& sc : manifest()["scales"]) {
            const int scale = sc.get<int>();
            const fs::path f = builtFile(o.path, scale);
            if (!fs::is_regular_file(f)) {
                ADD_FAILURE() << "not built: " << f;
                // Stops at the 21st missing file, so that an unbuilt tree doesn't flood the
                // report.
                if (++missing > 20) FAIL() << "and more";
                continue;
            }
            const auto px = pngSize(f);
            // An output listed as 300 by 116 must measure 600 by 232 pixels at scale 2.
            EXPECT_EQ(px[0], std::uint32_t(w * scale)) << f << " width";
            EXPECT_EQ(px[1], std::uint32_t(h * scale)) << f << " height";
        }
    }
}

// ------------------------------------------------------------ maze

struct Poly {
    std::string name;
    // The corners in order around the outline, in either direction. insideBy needs the shape to be
    // convex.
    std::vector<std::array<double, 2>> pts;
};

/// Signed distance to a convex polygon's boundary: > 0 inside, < 0 outside
/// (outside values are a lower bound, which is all the test needs).
double insideBy(const Poly& p, double x, double y) {
    const std::size_t n = p.pts.size();
    // The shoelace sum, twice the signed area. Only its sign is used, to tell which way round the
    // corners run.
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p.pts[i];
        const auto& b = p.pts[(i + 1) % n];
        area += a[0] * b[1] - b[0] * a[1];
    }
    // Turns the sign so that inside is positive for both directions.
    const double orient = area > 0 ? 1 : -1;
    double d = 1e9;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p.pts[i];
        const auto& b = p.pts[(i + 1) % n];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double len = std::hypot(ex, ey);
        // The cross product divided by the edge's length is the distance to the edge's line, and
        // the smallest one counts. In a square from 0 to 10, the point (3, 5) gives 3 and (12, 5)
        // gives -2. Past a corner the real distance is larger than the value shows: (13, 14) gives
        // -4 but lies 5 away. A point that measures as clear is therefore clear.
        d = std::min(d, orient * (ex * (y - a[1]) - ey * (x - a[0])) / len);
    }
    return d;
}

// Accepts opaque, dark pixels whose red and blue are nearly equal. Green has only the brightness
// limit.
bool isWallColour(const std::array<int, 4>& c) {
    return c[3] > 240 && c[0] < 110 && c[1] < 110 && c[2] < 110 && std::abs(c[0] - c[2]) < 15;
}

TEST(MazePicture, ShowsWallsExactlyWhereTheBallCollides) {
#ifndef OXYRA_HAVE_ART
    // Returns from the test at run time, while the code below is still compiled.
    GTEST_SKIP() << "pictures not built in this configuration";
#endif
    const json walls = readJson(kArt / "maze" / "walls.json");
    ASSERT_TRUE(walls.is_object());
    ASSERT_EQ(walls["walls"].size(), 9u);
    std::vector<Poly> polys;
    for (const auto& w : walls["walls"]) {
        Poly p{w["name"], {}};
        for (const auto& v : w["points"]) p.pts.push_back({v[0].get<double>(), v[1].get<double>()});
        polys.push_back(p);
    }
    const int scale = 2;
    const Pixels img = load(builtFile(walls["picture"]["path"].get<std::string>(), scale));
    const double size = walls["picture"]["size"][0].get<double>();
    // Also catches a picture that failed to load, whose width is 0, and then prints SDL's reason.
    ASSERT_EQ(img.w, int(size * scale)) << SDL_GetError();

    // Every pixel more than 0.75 units inside a wall is wall; every pixel more
    // than 0.75 units clear of all walls is floor (the margin is the edge's smoothing).
    int wrongInside = 0, wrongOutside = 0, inside = 0;
    for (int py = 0; py < img.h; ++py)
        for (int px = 0; px < img.w; ++px) {
            // Takes the pixel's centre, converts it to units and moves the origin to the middle of
            // the picture, where the wall points have theirs. One size serves both axes, so the
            // picture is taken as square. With a size of 300, pixel 0 lies at 0.25 - 150 =
            // -149.75.
            const double x = (px + 0.5) / scale - size / 2, y = (py + 0.5) / scale - size / 2;
            double best = -1e9;
            // The largest value over all polygons is positive when the point is inside at least
            // one, so overlapping walls count as one area.
            for (const auto& p : polys) best = std::max(best, insideBy(p, x, y));
            const bool wall = isWallColour(img.at(px, py));
            if (best > 0.75) {
                ++inside;
                wrongInside += !wall;
            } else if (best < -0.75) {
                wrongOutside += wall;
            }
        }
    // Without this, walls that cover no pixels would let the inside check pass with nothing
    // tested. At scale 2 a square unit has four pixels, so 2500 pixels are 625 square units.
    EXPECT_GT(inside, 2500);
    EXPECT_EQ(wrongInside, 0) << "pixels inside a wall polygon that are not drawn as wall";
    EXPECT_EQ(wrongOutside, 0) << "pixels drawn as wall where the ball can roll";

    // The ball's start and the goal lie on open floor.
    for (const char* thing : {"ball", "goal"}) {
        const double x = walls[thing]["centre"][0], y = walls[thing]["centre"][1];
        // Tests the centre point alone. A centre exactly on a wall's edge measures 0 and fails.
        for (const auto& p : polys) EXPECT_LT(insideBy(p, x, y), 0) << thing << " inside " << p.name;
    }
}

// ------------------------------------------------------------ certificate

TEST(CertificatePicture, LeavesNameScoreLineAndDateBlank) {
#ifndef OXYRA_HAVE_ART
    GTEST_SKIP() << "pictures not built in this configuration";
#endif
    // Left, top, width and height in units, measured from the picture's top left corner.
    struct Box {
        const char* what;
        double x, y, w, h;
    };
    int checked = 0;
    for (const auto& o : outputs()) {
        if (o.path.rfind("images/certificate/", 0) != 0) continue;
        // The class comes from the first size entry. Each certificate path has a device folder of
        // its own, and the layout below depends on it.
        const std::string cls = o.size.begin()->first;
        const auto [W, H] = o.size.begin()->second;
        const bool tall = cls == "iphone5";
        const double cx = W / 2.0, cy = H / 2.0;
        // The first two boxes hang from the picture's middle, with their own offsets on iphone5,
        // and the date sits in the top right corner. On a 320 by 480 picture of another class the
        // label covers x 10 to 310 and y 230 to 256, the score line x 16 to 304 and y 350 to 372,
        // and the date x 235 to 320 and y 0 to 16.
        const std::vector<Box> boxes = {
            {"name label", cx - 150, cy - (tall ? 55 : 10), 300, 26},
            {"score line", 16, cy + (tall ? 86 : 112) - 2, W - 32.0, 22},
            {"date", W - 85.0, 0, 85, 16},
        };
        // At scale 1 a unit is a pixel, so the boxes can be used as pixel ranges.
        const Pixels img = load(builtFile(o.path, 1));
        ASSERT_EQ(img.w, W) << o.path;
        for (const auto& b : boxes) {
            int notWhite = 0;
            for (int y = int(b.y); y < int(b.y + b.h); ++y)
                for (int x = int(b.x); x < int(b.x + b.w); ++x) {
                    const auto c = img.at(x, y);
                    // Allows a slight deviation from pure white. Alpha counts as well, so a
                    // transparent pixel is not taken for blank paper.
                    notWhite += c[0] < 250 || c[1] < 250 || c[2] < 250 || c[3] < 250;
                }
            EXPECT_EQ(notWhite, 0) << o.path << ": art in the " << b.what << " box";
        }
        ++checked;
    }
    // Three device classes times nine languages. It also fails if the path prefix matches nothing,
    // when the loop would have checked no picture at all.
    EXPECT_EQ(checked, 27);
}

}  // namespace
