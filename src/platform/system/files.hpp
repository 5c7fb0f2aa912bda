#pragma once
// Whole-file reading and writing. Writes go to a temporary file in the same
// folder that is renamed over the target only once it is complete, so a crash
// or a full disk never leaves a torn file behind.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace oxyra::files {

std::optional<std::string> readWhole(const std::filesystem::path& p);
/// True when the file now holds exactly `data`.
bool writeWhole(const std::filesystem::path& p, std::string_view data);
/// Creates the folder and its parents; true when it exists afterwards.
bool createFolders(const std::filesystem::path& p);
/// Null when the file is missing, unreadable or not valid JSON.
std::optional<nlohmann::json> readJson(const std::filesystem::path& p);
bool writeJson(const std::filesystem::path& p, const nlohmann::json& value);

}  // namespace oxyra::files
