#pragma once
// The videos data module "etc.config.videos": the three entries of the videos
// scene and the video site's watch page. Addresses are the deployer's to set
// (docs/usage.md: "The videos"); an entry without an address for the user's language
// is not available.
//
//   {"watchPage": "https://site/watch",
//    "videos": [{"id": 1, "label": "...", "video": {"youtubeId": "11 chars", "chinese": "https://..."}},
//    ...]}
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace oxyra::appdata::videos {

inline constexpr const char* kModuleName = "etc.config.videos";

struct VideoEntry {
    int id = 0;         ///< 1 to 3: picks the thumbnail
    std::string label;  ///< the caption's translation key
    std::string youtubeId;
    std::string chinese;  ///< the full address of the video's page for Chinese
};

struct VideoList {
    std::string watchPage;
    std::vector<VideoEntry> videos;
};

/// The list a module value holds; entries that are not objects with an id of
/// 1 to 3 are left out, and members of the wrong type read as empty.
VideoList parseVideoList(const nlohmann::json& module);

/// Where a tap on the entry leads in the language: its Chinese address for
/// "chinese", else the watch page + "?v=" + its id. Empty when that address
/// is not set, or not a plain http(s) address, or the id not of the site's
/// form (11 letters, digits, "-" or "_"): the video is not available then.
std::string addressFor(const VideoList& list, const VideoEntry& entry, const std::string& language);

}  // namespace oxyra::appdata::videos
