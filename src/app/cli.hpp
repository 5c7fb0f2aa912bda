#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/oxyra_app.hpp"

namespace oxyra {

struct CliOptions {
    bool headless = false;
    std::string script;
    std::string model = "Linux";
    int pixelWidth = 640, pixelHeight = 1136;
    std::string documents, temp, resources, configFile, contentHost, caFile;
    std::optional<std::int64_t> clock;
    std::optional<std::uint64_t> seed;
    std::optional<std::uint64_t> monkey;  ///< --monkey N: events of a monkey run
    bool debug = false;
    bool help = false;
};

/// Parses the command line; an error text on bad input.
std::optional<std::string> parseCli(const std::vector<std::string>& args, CliOptions& out);
/// The app's options from the command line and the settings file, into
/// `out`; an error text when a default folder cannot be found or the settings
/// file or one of its members is bad. The folders are not made or checked.
std::optional<std::string> appOptions(const CliOptions& cli, AppOptions& out);
int runCli(int argc, char** argv);

extern const char* const kUsage;

}  // namespace oxyra
