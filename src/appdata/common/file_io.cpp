#include "appdata/common/file_io.hpp"

#include "platform/system/files.hpp"

namespace oxyra::appdata {

std::optional<nlohmann::json> FileIO::loadData(const std::string& fileName) const {
    auto value = files::readJson(path(fileName), files::kSavedFileLimit);
    if (value && value->is_null()) return std::nullopt;
    return value;
}

bool FileIO::hasData(const std::string& fileName) const {
    // Checked without building the value: a scene asking only whether there is
    // one pays a single read and a validating pass.
    auto text = files::readWhole(path(fileName), files::kSavedFileLimit);
    if (!text || !files::isJson(*text)) return false;
    // Valid JSON that is only null (with blanks and a byte order mark around it) is no value.
    std::string_view v = *text;
    if (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
    const auto first = v.find_first_not_of(" \t\r\n");
    const auto last = v.find_last_not_of(" \t\r\n");
    return v.substr(first, last - first + 1) != "null";
}

bool FileIO::saveData(const std::string& fileName, const nlohmann::json& value) const {
    return files::writeJson(path(fileName), value);
}

}  // namespace oxyra::appdata
