#include "app/settings_file.hpp"

#include <cctype>
#include <cerrno>
#include <system_error>

#include "platform/system/files.hpp"

namespace oxyra {
namespace fs = std::filesystem;

std::optional<std::string> hostProblem(const std::string& h) {
    bool ok = !h.empty() && h.size() <= 253;
    for (char c : h)
        ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':');
    if (ok) return std::nullopt;
    return "a host name of letters, digits, dots and hyphens, with an optional :port";
}

std::optional<std::string> caFileProblem(const std::string& file) {
    std::error_code ec;
    if (!file.empty() && fs::is_regular_file(file, ec)) return std::nullopt;
    return "a PEM file that exists";
}

namespace {
/// The text member `key` into `into` when it keeps to `rule`; absent is fine.
std::optional<std::string> textMember(const nlohmann::json& j, const char* key, const std::string& where,
                                      std::optional<std::string> (*rule)(const std::string&),
                                      std::string& into) {
    const auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (!it->is_string()) return where + ": \"" + key + "\" needs a text";
    std::string v = it->get<std::string>();
    if (auto problem = rule(v)) return where + ": \"" + key + "\" needs " + *problem;
    into = std::move(v);
    return std::nullopt;
}
}  // namespace

std::optional<std::string> readSettings(const fs::path& file, Settings& out) {
    if (file.empty()) return std::nullopt;
    const std::string where = "settings file " + file.string();
    // Only a file that is not there is no settings; a name through a regular
    // file or a link loop is a bad name.
    std::error_code ec;
    if (fs::status(file, ec).type() == fs::file_type::not_found && ec.value() == ENOENT) return std::nullopt;
    // Read as a script is: looked at before it is opened, and bounded.
    std::string why;
    const auto text = files::readWhole(file, files::kSavedFileLimit, &why);
    if (!text) return "cannot read " + where + ": " + why;
    const auto j = files::parseJson(*text);
    if (!j) return where + ": not valid JSON";
    if (!j->is_object()) return where + ": not a JSON object";
    if (auto e = textMember(*j, "contentHost", where, hostProblem, out.contentHost)) return e;
    return textMember(*j, "caFile", where, caFileProblem, out.caFile);
}

}  // namespace oxyra
