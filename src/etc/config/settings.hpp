/*
 * Holds the fixed list of languages on offer and checks a language key against it.
 */
#pragma once
// The settings configuration "etc.config.settings": the language list.
#include <array>
#include <optional>
#include <string>

#include "etc/config/app.hpp"

namespace oxyra::etc::config {

struct LanguageEntry {
    std::string label;  ///< translation key shown in the list
    std::string key;    ///< language key stored in settings.json
    // None of the rows below sets a colour.
    std::optional<Colour> colour;
};

struct SettingsConfig {
    // The size is part of the type: a tenth row does not compile until the 9 is raised. A size
    // larger than the list leaves entries with empty keys, which isLanguage would then accept for
    // an empty string.
    std::array<LanguageEntry, 9> mainMenu{{{"English", "english", {}},
                                           {"German", "german", {}},
                                           {"French", "french", {}},
                                           {"Dutch", "dutch", {}},
                                           {"Italian", "italian", {}},
                                           {"Portuguese", "portuguese", {}},
                                           {"Spanish", "spanish", {}},
                                           {"Japanese", "japanese", {}},
                                           {"Chinese", "chinese", {}}}};

    // Compares the key, not the label, and case counts: "english" is found, "English" is not.
    [[nodiscard]] bool isLanguage(const std::string& key) const {
        for (const auto& e : mainMenu)
            if (e.key == key) return true;
        return false;
    }
};

}  // namespace oxyra::etc::config
