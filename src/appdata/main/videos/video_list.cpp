/*
 * Reads the JSON of the videos module into plain entries and turns an entry into the address to
 * open. Parsing reports no errors: a text that is missing or of the wrong type becomes empty, and
 * an unusable entry is skipped. The form of the addresses and ids is checked only in addressFor,
 * where an empty string means there is nothing to open.
 */
#include "appdata/main/videos/video_list.hpp"

#include <algorithm>
#include <cctype>

namespace oxyra::appdata::videos {

namespace {
std::string text(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    // get<std::string> throws on other types, so the type is tested first.
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// An address another program may open: http(s), a host, and nothing that
/// would end or split it when handed over (spaces, controls, quotes).
bool isWebAddress(const std::string& a) {
    const bool scheme = a.rfind("https://", 0) == 0 || a.rfind("http://", 0) == 0;
    if (!scheme || a.size() > 2048) return false;
    const std::size_t host = a.find("://") + 3;
    if (host >= a.size() || a[host] == '/') return false;
    // Taken as unsigned, bytes from 0x80 up are not mistaken for controls below the space.
    return std::none_of(a.begin(), a.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\';
    });
}

bool isVideoId(const std::string& id) {
    return id.size() == 11 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}
}  // namespace

VideoList parseVideoList(const nlohmann::json& module) {
    VideoList list;
    list.watchPage = text(module, "watchPage");
    if (!module.is_object()) return list;
    auto videos = module.find("videos");
    if (videos == module.end() || !videos->is_array()) return list;
    for (const auto& v : *videos) {
        if (!v.is_object()) continue;
        auto id = v.find("id");
        // 1.0 and "1" are not integers in JSON terms and drop the entry.
        if (id == v.end() || !id->is_number_integer()) continue;
        const long long n = id->get<long long>();
        // Checked while still a long long, so the narrowing to int below cannot change the value.
        if (n < 1 || n > 3) continue;
        VideoEntry e;
        e.id = static_cast<int>(n);
        e.label = text(v, "label");
        if (auto video = v.find("video"); video != v.end()) {
            e.youtubeId = text(*video, "youtubeId");
            e.chinese = text(*video, "chinese");
        }
        // Entries keep the order of the module, and repeated ids are all kept.
        list.videos.push_back(std::move(e));
    }
    return list;
}

std::string addressFor(const VideoList& list, const VideoEntry& entry, const std::string& language) {
    if (language == "chinese") return isWebAddress(entry.chinese) ? entry.chinese : std::string();
    if (!isWebAddress(list.watchPage) || !isVideoId(entry.youtubeId)) return {};
    // The watch page takes the id as its one query.
    if (list.watchPage.find_first_of("?#") != std::string::npos) return {};
    return list.watchPage + "?v=" + entry.youtubeId;
}

}  // namespace oxyra::appdata::videos
