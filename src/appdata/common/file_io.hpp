#pragma once
// Saved files: whole JSON documents in the documents directory.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace oxyra::appdata {

class FileIO {
public:
    explicit FileIO(std::filesystem::path documents) : documents_(std::move(documents)) {}

    /// The decoded file; nothing when it is missing, unreadable, over the saved
    /// file size cap (with a log line), not JSON, or the JSON value null (which
    /// no save ever means as a value).
    [[nodiscard]] std::optional<nlohmann::json> loadData(const std::string& fileName) const;
    /// Whether loadData would give a value, found without decoding the value.
    [[nodiscard]] bool hasData(const std::string& fileName) const;
    /// Writes the value whole. The text goes to a temporary file in the same
    /// folder first and replaces the old file only once it is complete, so a
    /// crash or a full disk never leaves a torn file. False when it failed:
    /// the old file, if any, is left as it was. A failed save is not reported
    /// to the user, but every caller logs it (saveFailed).
    [[nodiscard]] bool saveData(const std::string& fileName, const nlohmann::json& value) const;

    /// The debug log's line for a save of `fileName` that failed.
    [[nodiscard]] static std::string saveFailed(const std::string& fileName) {
        return "Could not save " + fileName;
    }

    [[nodiscard]] std::filesystem::path path(const std::string& fileName) const {
        return documents_ / fileName;
    }

private:
    std::filesystem::path documents_;
};

}  // namespace oxyra::appdata
