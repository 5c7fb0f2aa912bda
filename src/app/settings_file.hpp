#pragma once
// The settings file: a JSON object with options a user sets once rather than
// on each command line. Each member is held to the same rule as the option of
// the same meaning, so a value is refused the same way wherever it came from.
#include <filesystem>
#include <optional>
#include <string>

namespace oxyra {

struct Settings {
    std::string contentHost;  ///< "contentHost", as --content-host
    std::string caFile;       ///< "caFile", as --ca-file
};

// The rules, shared with the command line; each says what a value needs.
/// A host name with an optional port: letters, digits, dots, hyphens, colon.
/// Anything else could change what the address means.
std::optional<std::string> hostProblem(const std::string& host);
/// A regular file: a FIFO would block the download that opens it, for ever.
std::optional<std::string> caFileProblem(const std::string& file);

/// The settings in `file`. A missing file (or none named) is no settings; a
/// file that is not a regular file of at most 1 MiB holding a JSON object, or
/// a member that breaks its rule, is an error text naming the file and member.
std::optional<std::string> readSettings(const std::filesystem::path& file, Settings& out);

}  // namespace oxyra
