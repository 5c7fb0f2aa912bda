#pragma once
// Transition parameters handed from scene to scene ({"doTransitions": false},
// {"practiceMode": true, "practiceScene": "..."}), and the one way to read them:
// a member of the wrong type reads as missing.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace oxyra {

using Params = nlohmann::json;

/// The member `key` when it is present with the type T (bool, int, double,
/// std::string or nlohmann::json), else nothing.
template <class T>
std::optional<T> param(const Params& p, std::string_view key) {
    if (!p.is_object()) return std::nullopt;
    auto it = p.find(key);
    if (it == p.end()) return std::nullopt;
    const nlohmann::json& v = *it;
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.is_number_integer()) return std::nullopt;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) return std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return std::nullopt;
    }
    return v.get<T>();
}

template <class T>
T param(const Params& p, std::string_view key, T fallback) {
    return param<T>(p, key).value_or(std::move(fallback));
}

}  // namespace oxyra
