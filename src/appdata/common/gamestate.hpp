#pragma once
// The game-state store: an in-memory table from text keys to values (numbers,
// texts, booleans, records) that scenes use to hand values to each other
// during a run. Never written to disk.
#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "appdata/common/debug.hpp"

namespace oxyra::appdata {

class GameState {
public:
    explicit GameState(const Debug& debug) : debug_(debug) {}

    /// The stored value, or `fallback` (logging the key + " not set") when
    /// nothing is stored. A stored false or 0 counts as stored. A null
    /// fallback stands for "no value".
    [[nodiscard]] nlohmann::json get(const std::string& key, nlohmann::json fallback = nullptr) const;
    /// Stores the value; storing null (no value) removes the key.
    void set(const std::string& key, nlohmann::json value);
    /// Empties the whole table.
    void clear();
    [[nodiscard]] bool has(const std::string& key) const { return table_.count(key) != 0; }

private:
    const Debug& debug_;
    std::map<std::string, nlohmann::json> table_;
};

}  // namespace oxyra::appdata
