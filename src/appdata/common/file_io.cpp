#include "appdata/common/file_io.hpp"

#include "platform/system/files.hpp"

namespace oxyra::appdata {

std::optional<nlohmann::json> FileIO::loadData(const std::string& fileName) const {
    auto value = files::readJson(path(fileName));
    if (value && value->is_null()) return std::nullopt;
    return value;
}

bool FileIO::saveData(const std::string& fileName, const nlohmann::json& value) const {
    return files::writeJson(path(fileName), value);
}

}  // namespace oxyra::appdata
