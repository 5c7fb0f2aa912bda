#pragma once
// What the two programs that the kill tests kill write, shared with the tests
// that check what a kill left: every form a saved file or a course image may
// have when it is whole.
#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <string>

namespace oxyra::testing::kill {

/// The saved files, in the order the save loop writes them.
inline const std::array<std::string, 4> kSavedFiles = {"settings.json", "terms.json", "scores.json",
                                                       "unlockedMinigames.json"};
/// The save loop cycles through this many forms of each file.
inline constexpr unsigned kForms = 12;

/// Form `i` (mod kForms) of a saved file, shaped as the app writes it; the
/// scoreboard grows from one to ten entries so that sizes differ too.
inline nlohmann::json savedForm(const std::string& file, unsigned i) {
    static const char* const languages[] = {"english",    "german",  "french",   "dutch",  "italian",
                                            "portuguese", "spanish", "japanese", "chinese"};
    i %= kForms;
    if (file == "settings.json") return {{"language", languages[i % 9]}};
    if (file == "terms.json") return {{"accepted", i % 2 == 0}};
    if (file == "scores.json") {
        nlohmann::json list = nlohmann::json::array();
        for (unsigned k = 0; k <= i % 10; ++k)
            list.push_back({{"score", 100 - 7 * k},
                            {"time", std::to_string(i) + ":" + std::to_string(k)},
                            {"stars", (i + k) % 7}});
        return list;
    }
    return {{"game_1", (i & 1) != 0}, {"game_2", (i & 2) != 0}, {"game_3", (i & 4) != 0}};
}

/// One course image the download loop fetches, under a catalogue-like name
/// below the documents folder.
struct CatalogueImage {
    const char* path;
    std::size_t size;
};
inline constexpr std::array<CatalogueImage, 4> kImages = {{
    {"course-material/iphone/english/anticoagulant/anticoagulant1.png", 96 * 1024},
    {"course-material/iphone/english/anticoagulant/anticoagulant1@2x.png", 384 * 1024},
    {"course-material/iphone/english/sample_site/sample_site2@2x.png", 256 * 1024},
    {"course-material/ipad/german/summary/summary1@4x.png", 1024 * 1024},
}};
/// The download loop cycles through this many versions of each image.
inline constexpr unsigned kVersions = 4;
/// The seed of the test server's body for version `v` of image `k`.
inline unsigned imageSeed(std::size_t k, unsigned v) {
    return static_cast<unsigned>(k) * 100 + v % kVersions;
}

}  // namespace oxyra::testing::kill
