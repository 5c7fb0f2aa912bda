#pragma once
// The scoring table of the mini-games, the data module "etc.config.minigames":
// the range entries that turn a measurement into a score band, and the
// feedback texts by band, translated while the module loads. The game scenes
// unload and load it again each time, so its texts follow the language.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace oxyra::etc::config::minigames {

inline constexpr const char* kModuleName = "etc.config.minigames";

/// The table, with `translate` applied to every feedback key.
nlohmann::json scoringTable(const std::function<std::string(const std::string&)>& translate);

}  // namespace oxyra::etc::config::minigames
