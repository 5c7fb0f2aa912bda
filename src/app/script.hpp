#pragma once
// Scripts of the headless mode: one command a line (see docs/usage.md).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.hpp"

namespace oxyra {

/// One line of a script.
struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;  ///< texts without their quotes
};

/// Parses line `n` of a script: a command, or nothing for a blank or comment
/// line. On a bad line, fills `error` ("line N: ...") and returns false.
bool parseLine(const std::string& line, int n, std::optional<ScriptCommand>& out, std::string& error);
/// Parses a script; on a bad line, fills `error` ("line N: ...") and returns false.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
/// What runCommand returns when the script goes on.
inline constexpr int kGoOn = -1;
/// Runs one command: kGoOn, 0 for "quit", 1 when an expectation failed.
int runCommand(HeadlessBackend& driver, const ScriptCommand& command, std::ostream& err);
/// Runs the commands: 0 when all ran through, 1 when an expectation failed.
int runScript(HeadlessBackend& driver, const std::vector<ScriptCommand>& script, std::ostream& err);

}  // namespace oxyra
