// The headless script parser on any bytes. A script it accepts must hold only
// commands of the README's shapes, with numbers that are numbers in all their
// bytes and within range, and texts that were quoted; written back out as a
// script, it must parse to the same commands. A script it refuses names a line.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "targets/targets.hpp"

namespace oxyra::fuzz {
namespace {

// The commands and their arguments, as the README gives them: n a number,
// d milliseconds, t a quoted text, w a word, f a file (word or text).
const std::map<std::string, std::string>& shapes() {
    static const std::map<std::string, std::string> s = {
        {"wait", "d"},         {"tap", "nn"},       {"tap-text", "t"},    {"press", "nn"},
        {"move", "nn"},        {"release", "nn"},   {"drag", "nnnnd"},    {"tilt", "n"},
        {"gravity", "nn"},     {"shake", "nn"},     {"type", "t"},        {"key", "w"},
        {"alert", "t"},        {"screenshot", "f"}, {"expect-text", "t"}, {"expect-no-text", "t"},
        {"expect-scene", "w"}, {"dump", ""},        {"quit", ""}};
    return s;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

/// The command as a script line. "tap-text" is written as the tap it came from.
std::string lineOf(const ScriptCommand& c) {
    std::string line = c.name == "tap-text" ? "tap" : c.name;
    const std::string& kinds = shapes().at(c.name);
    for (std::size_t i = 0; i < c.args.size(); ++i)
        line += ' ' + (kinds[i] == 't' || kinds[i] == 'f' ? quoted(c.args[i]) : c.args[i]);
    return line;
}

void checkNumber(const std::string& s, char kind) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    check(!s.empty() && end == s.c_str() + s.size(), "a number argument is a number in all its bytes: " + s);
    const double lo = kind == 'd' ? 0 : -1e6, hi = kind == 'd' ? 3.6e6 : 1e6;
    check(v >= lo && v <= hi, "a number argument lies within its range: " + s);
}

}  // namespace

int scriptParser(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> sourceLines;
    {
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) sourceLines.push_back(l);
    }

    std::vector<ScriptCommand> script;
    std::string error;
    if (!parseScript(text, script, error)) {
        check(error.rfind("line ", 0) == 0, "a refused script names the line: " + error);
        const int n = std::atoi(error.c_str() + 5);
        check(n >= 1 && static_cast<std::size_t>(n) <= sourceLines.size(),
              "the line a refusal names exists: " + error);
        return 0;
    }
    check(error.empty(), "an accepted script has no error");

    std::string rewritten;
    int last = 0;
    for (const ScriptCommand& c : script) {
        check(c.line > last && static_cast<std::size_t>(c.line) <= sourceLines.size(),
              "commands keep the order and numbers of their lines");
        last = c.line;
        auto shape = shapes().find(c.name);
        check(shape != shapes().end(), "an accepted command is a known one: " + c.name);
        const std::string& kinds = shape->second;
        check(c.args.size() == kinds.size(), "an accepted command has its arguments: " + c.name);
        const std::string& source = sourceLines[static_cast<std::size_t>(c.line - 1)];
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == 'n' || kinds[i] == 'd') checkNumber(c.args[i], kinds[i]);
            if (kinds[i] == 't')
                check(source.find('"') != std::string::npos, "a text argument was written in quotes");
            if (kinds[i] == 'w') check(!c.args[i].empty(), "a word argument is not empty");
        }
        if (c.name == "key")
            check(c.args[0] == "Return" || c.args[0] == "Escape" || c.args[0] == "Backspace",
                  "a key is one the README names");
        rewritten += lineOf(c) + '\n';
    }

    std::vector<ScriptCommand> again;
    check(parseScript(rewritten, again, error), "an accepted script written out parses again: " + error);
    check(again.size() == script.size(), "the written-out script has the same commands");
    for (std::size_t i = 0; i < script.size(); ++i) {
        check(again[i].name == script[i].name && again[i].args == script[i].args,
              "the written-out script has the same commands: " + lineOf(script[i]));
        check(again[i].line == static_cast<int>(i) + 1, "the written-out script numbers its lines");
    }
    return 0;
}

}  // namespace oxyra::fuzz
