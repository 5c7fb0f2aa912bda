/*
 * Keeps null out of the table: set erases the key instead, so a get without a fallback returns
 * null only for a key that is unset.
 */
#include "appdata/common/gamestate.hpp"

namespace oxyra::appdata {

nlohmann::json GameState::get(const std::string& key, nlohmann::json fallback) const {
    if (auto it = table_.find(key); it != table_.end()) return it->second;
    debug_.log(key + " not set");
    return fallback;
}

void GameState::set(const std::string& key, nlohmann::json value) {
    if (value.is_null())
        table_.erase(key);
    else
        table_[key] = std::move(value);
}

void GameState::clear() {
    debug_.log("Clearing game state object");
    table_.clear();
}

}  // namespace oxyra::appdata
