#include "app/script.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace oxyra {

namespace {
/// A word of a line, and whether it was a "double quoted" text. Kept beside
/// the text rather than marked inside it: a script may hold any byte.
struct Word {
    std::string text;
    bool quoted = false;
};

/// Splits a line into words; "double quoted" texts are one word, with \" and \\.
bool splitWords(const std::string& line, std::vector<Word>& words, std::string& err) {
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
            words.push_back({std::move(w), true});
            continue;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        words.push_back({std::move(w), false});
    }
    return true;
}

/// A word of a bad line as an error message shows it: at most 40 bytes, and
/// bytes that are not printable as \xNN, so that a huge or binary line gives a
/// short, readable message rather than a copy of itself.
std::string shown(const std::string& word) {
    constexpr std::size_t kShown = 40;
    std::string out;
    for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (word.size() > kShown) out += "...";
    return out;
}

/// The number in `s`, when all of `s` is one.
std::optional<double> numberIn(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // All of it: strtod stops at a NUL byte, and "5\0junk" is no number.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

// The accepted ranges. Points, angles and accelerations far beyond any screen
// or device still fit a float exactly enough; a wait is run frame by frame, so
// an hour of virtual time (216000 frames) bounds how long one command can take.
constexpr double kLargestValue = 1e6;
constexpr double kLongestWaitMs = 3'600'000;

struct Shape {
    const char* name;
    const char* args;  // n = number, d = milliseconds, t = quoted text, w = word, f = file (word or text)
};
const Shape kShapes[] = {
    {"wait", "d"},         {"tap", "nn"},       {"press", "nn"},      {"move", "nn"},
    {"release", "nn"},     {"drag", "nnnnd"},   {"wheel", "n"},       {"tilt", "n"},
    {"gravity", "nn"},     {"shake", "nn"},     {"type", "t"},        {"key", "w"},
    {"alert", "t"},        {"screenshot", "f"}, {"expect-text", "t"}, {"expect-no-text", "t"},
    {"expect-scene", "w"}, {"dump", ""},        {"quit", ""}};
}  // namespace

bool parseLine(const std::string& line, int n, std::optional<ScriptCommand>& out, std::string& error) {
    out.reset();
    std::vector<Word> words;
    std::string err;
    if (!splitWords(line, words, err)) {
        error = "line " + std::to_string(n) + ": " + err;
        return false;
    }
    if (words.empty()) return true;
    ScriptCommand c;
    c.line = n;
    c.name = words[0].text;
    const std::vector<Word> args(words.begin() + 1, words.end());
    const Shape* shape = nullptr;
    for (const auto& s : kShapes)
        if (c.name == s.name) shape = &s;
    if (c.name == "tap" && args.size() == 1 && args[0].quoted) {
        c.name = "tap-text";
    } else if (!shape) {
        error = "line " + std::to_string(n) + ": unknown command " + shown(c.name);
        return false;
    } else {
        const std::string kinds = shape->args;
        bool ok = args.size() == kinds.size();
        for (std::size_t i = 0; ok && i < kinds.size(); ++i) {
            const bool quoted = args[i].quoted;
            if (kinds[i] == 'n' || kinds[i] == 'd') {
                const auto v = quoted ? std::nullopt : numberIn(args[i].text);
                ok = v.has_value();
                const bool ms = kinds[i] == 'd';
                const double lo = ms ? 0 : -kLargestValue, hi = ms ? kLongestWaitMs : kLargestValue;
                if (ok && !(*v >= lo && *v <= hi)) {  // also NaN and infinity
                    std::ostringstream why;
                    why << "line " << n << ": " << shown(args[i].text) << " is out of range for " << c.name
                        << " (" << std::fixed << std::setprecision(0) << lo << " to " << hi
                        << (ms ? " ms)" : ")");
                    error = why.str();
                    return false;
                }
            }
            if (kinds[i] == 't') ok = quoted;
            if (kinds[i] == 'w') ok = !quoted && !args[i].text.empty();
        }
        if (ok && c.name == "key")
            ok = args[0].text == "Return" || args[0].text == "Escape" || args[0].text == "Backspace";
        if (!ok) {
            error = "line " + std::to_string(n) + ": bad arguments for " + c.name;
            return false;
        }
    }
    for (const Word& a : args) c.args.push_back(a.text);
    out = std::move(c);
    return true;
}

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::optional<ScriptCommand> c;
        if (!parseLine(line, ++n, c, error)) return false;
        if (c) out.push_back(std::move(*c));
    }
    return true;
}

int runCommand(HeadlessBackend& d, const ScriptCommand& c, std::ostream& err) {
    auto num = [](const std::string& s) { return static_cast<float>(std::strtod(s.c_str(), nullptr)); };
    {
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
        } else if (c.name == "wheel") {
            d.wheel(num(a[0]));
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
    return kGoOn;
}

int runScript(HeadlessBackend& d, const std::vector<ScriptCommand>& script, std::ostream& err) {
    for (const ScriptCommand& c : script)
        if (const int rc = runCommand(d, c, err); rc != kGoOn) return rc;
    return 0;
}

}  // namespace oxyra
