#include "app/cli.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string_view>
#include <utility>

#include "app/headless.hpp"
#include "app/install_layout.hpp"
#include "app/monkey.hpp"
#include "app/settings_file.hpp"
#include "app/window.hpp"

namespace oxyra {

// The limits and defaults are plain text here, so a change to kMostMonkeyEvents, kSmallestSide,
// kLargestSide or the defaults in CliOptions has to be repeated by hand.
const char* const kUsage = R"(Usage: oxyra [options]
  --headless               run without a window on virtual time (needs --script or --monkey)
  --script FILE            the script the headless mode runs (- reads standard input,
                           running each command as its line arrives)
  --monkey N               send N random events (1 to 10000000) and print the scenes reached;
                           --seed S repeats a run
  --device-model NAME      device model name (default "Linux"; "iPhone", "iPad" ...)
  --pixels WIDTHxHEIGHT    screen size in pixels, portrait, 64 to 8192 a side (default 640x1136)
  --documents DIR          documents folder (default $XDG_DATA_HOME/oxyra)
  --temp DIR               temporary folder (default $XDG_RUNTIME_DIR/oxyra or /tmp/oxyra)
  --resources DIR          resource folder (default: the build's resources)
  --clock YYYY-MM-DDTHH:MM:SS   pins the start time (local time)
  --seed N                 seeds the random generator (0 to 18446744073709551615)
  --content-host HOST      the content server's host (also "contentHost" in the settings file);
                           without one the course is read from the built course tree
  --ca-file FILE           PEM certificates the downloads trust instead of the system's
                           (also "caFile" in the settings file)
  --config FILE            settings file (default $XDG_CONFIG_HOME/oxyra/config.json)
  --debug                  turns the debug switch on: debug log lines on standard output
  --help                   this text
)";

namespace {
// Real screens stay below this on each side; a larger frame would need
// gigabytes for its pixels alone.
constexpr int kSmallestSide = 64, kLargestSide = 8192;
// At a few frames an event, ten million events are days of virtual time.
constexpr std::uint64_t kMostMonkeyEvents = 10'000'000;

/// The value of a text of decimal digits only (no sign, blank or other
/// character) that fits `T`; nothing otherwise, overflow included.
template <class T>
std::optional<T> wholeNumber(std::string_view s) {
    // from_chars would take a leading minus for a signed `T`, so the digits are checked first:
    // "-5", "+5" and " 5" all stop here, as does an empty text.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Overflow shows up in `ec`: for 64 unsigned bits 18446744073709551615 passes and
    // 18446744073709551616 does not.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

/// "WIDTHxHEIGHT", each side in range.
std::optional<std::pair<int, int>> pixelSize(std::string_view s) {
    const std::size_t x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    // The split is at the first "x", so "640x1136" gives 640 and 1136. In "640x1136x2" the second
    // part is "1136x2", which wholeNumber refuses; a missing side is an empty text and fails the
    // same way.
    const auto w = wholeNumber<int>(s.substr(0, x)), h = wholeNumber<int>(s.substr(x + 1));
    auto fits = [](std::optional<int> side) {
        return side && *side >= kSmallestSide && *side <= kLargestSide;
    };
    if (!fits(w) || !fits(h)) return std::nullopt;
    return std::pair{*w, *h};
}

/// "YYYY-MM-DDTHH:MM:SS" exactly, digits where the pattern has them: no sign,
/// blank or extra text gets past, and the year is 1970 to 9999.
std::optional<std::int64_t> pinnedTime(const std::string& s) {
    // A "d" stands for any digit, and every other character must match itself. The equal length
    // checked next lets the loop index both texts with one counter.
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    if (s.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (kShape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != kShape[i])
            return std::nullopt;
    // Four digits cannot exceed 9999, so only the lower bound needs a test.
    if (const auto year = wholeNumber<int>(std::string_view(s).substr(0, 4)); !year || *year < 1970)
        return std::nullopt;
    // The shape says nothing about a month of 13 or an hour of 25; such values reach parseLocal,
    // and its answer is passed on as it is.
    return Clock::parseLocal(s.c_str());
}
}  // namespace

std::optional<std::string> parseCli(const std::vector<std::string>& args, CliOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--script") {
            if (!value(o.script)) return "--script needs a file";
        } else if (a == "--monkey") {
            if (!value(v) || !(o.monkey = wholeNumber<std::uint64_t>(v)) || *o.monkey < 1 ||
                *o.monkey > kMostMonkeyEvents)
                return "--monkey needs a number of events from 1 to " + std::to_string(kMostMonkeyEvents);
        } else if (a == "--device-model") {
            if (!value(o.model) || o.model.empty()) return "--device-model needs a name";
        } else if (a == "--pixels") {
            if (!value(v)) return "--pixels needs WIDTHxHEIGHT";
            const auto size = pixelSize(v);
            if (!size)
                return "--pixels needs WIDTHxHEIGHT, each side " + std::to_string(kSmallestSide) + " to " +
                       std::to_string(kLargestSide) + " pixels, for example 640x1136";
            o.pixelWidth = size->first, o.pixelHeight = size->second;
        } else if (a == "--documents") {
            if (!value(o.documents)) return "--documents needs a folder";
        } else if (a == "--temp") {
            if (!value(o.temp)) return "--temp needs a folder";
        } else if (a == "--resources") {
            if (!value(o.resources)) return "--resources needs a folder";
        } else if (a == "--config") {
            if (!value(o.configFile)) return "--config needs a file";
        } else if (a == "--content-host") {
            // Without a value the text stays empty, which the rule refuses too.
            value(o.contentHost);
            if (auto problem = hostProblem(o.contentHost)) return "--content-host needs " + *problem;
        } else if (a == "--ca-file") {
            value(o.caFile);
            if (auto problem = caFileProblem(o.caFile)) return "--ca-file needs " + *problem;
        } else if (a == "--clock") {
            if (!value(v)) return "--clock needs a time";
            o.clock = pinnedTime(v);
            if (!o.clock) return "--clock needs a time like 2024-03-05T10:00:00, year 1970 to 9999";
        } else if (a == "--seed") {
            if (!value(v) || !(o.seed = wholeNumber<std::uint64_t>(v)))
                return "--seed needs a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::uint64_t>::max());
        } else {
            return "unknown option " + a;
        }
    }
    if (o.monkey && !o.script.empty()) return "--script and --monkey do not go together";
    if (o.monkey && !o.headless) return "--monkey needs --headless";
    if (o.headless && o.script.empty() && !o.monkey) return "--headless needs --script FILE or --monkey N";
    return std::nullopt;
}

namespace {
/// "file://" + the folder, each byte outside the unreserved set and "/"
/// percent-encoded, so a space or "#" in the build path stays part of it.
std::string fileUrl(const std::string& folder) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : folder) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

/// The content base when no host is set: the course tree the build made, read
/// offline, else the host that never resolves.
std::string defaultContentBase() {
    if (const std::filesystem::path tree = defaultCourseTree(); !tree.empty())
        return fileUrl((tree / "apps/oxyra").string()) + "/";
    return std::string("https://") + etc::config::kDefaultContentHost + "/apps/oxyra/";
}

std::filesystem::path defaultConfigFile() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    if (x && *x) return std::filesystem::path(x) / "oxyra" / "config.json";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".config" / "oxyra" / "config.json";
    return {};
}
}  // namespace

std::optional<std::string> appOptions(const CliOptions& cli, AppOptions& o) {
    o.model = cli.model;
    o.pixelWidth = cli.pixelWidth;
    o.pixelHeight = cli.pixelHeight;
    o.debug = cli.debug;
    o.headless = cli.headless;
    o.pinnedStart = cli.clock;
    o.seed = cli.seed;
    o.paths.resources = cli.resources.empty() ? defaultResourceDir() : std::filesystem::path(cli.resources);
    // A default is looked up only for a folder not given.
    std::string why;
    o.paths.documents =
        cli.documents.empty() ? Paths::defaultDocuments(why) : std::filesystem::path(cli.documents);
    if (o.paths.documents.empty()) return why;
    o.paths.temporary = cli.temp.empty() ? Paths::defaultTemporary(why) : std::filesystem::path(cli.temp);
    if (o.paths.temporary.empty()) return why;
    Settings settings;
    const std::filesystem::path cfg =
        cli.configFile.empty() ? defaultConfigFile() : std::filesystem::path(cli.configFile);
    if (auto error = readSettings(cfg, settings)) return error;
    // The flag, else the settings file, else the built course tree.
    const std::string host = cli.contentHost.empty() ? settings.contentHost : cli.contentHost;
    if (host.empty()) {
        o.contentBase = defaultContentBase();
    } else {
        o.contentHost = host;
    }
    o.caFile = cli.caFile.empty() ? settings.caFile : cli.caFile;
    return std::nullopt;
}

namespace {
/// The run the options ask for, once its folders are known to be usable.
int run(const CliOptions& cli) {
    AppOptions opt;
    auto error = appOptions(cli, opt);
    // A monkey run without --documents plays in a fresh folder under the
    // temporary one, so the user's own documents folder is not even made.
    if (cli.headless && cli.monkey && cli.documents.empty()) opt.paths.documents = opt.paths.temporary;
    if (!error) error = opt.paths.prepare();
    if (error) {
        std::cerr << "oxyra: " << *error << '\n';
        return 2;
    }
    if (cli.headless && cli.monkey)
        return runMonkey(std::move(opt), *cli.monkey, cli.seed, !cli.documents.empty(), std::cout);
    if (cli.headless) return runHeadless(std::move(opt), cli.script);
    return runWindow(std::move(opt));
}
}  // namespace

int runCli(int argc, char** argv) {
    CliOptions cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (auto err = parseCli(args, cli)) {
        std::cerr << "oxyra: " << *err << "\n\n" << kUsage;
        return 2;
    }
    if (cli.help) {
        std::cout << kUsage;
        return 0;
    }
    return run(cli);
}

}  // namespace oxyra
