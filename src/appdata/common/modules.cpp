/*
 * Turns a dotted module name into a value from a registered builder or else a JSON file, and keeps
 * it in loaded_ so that later loads share one object until unload().
 */
#include "appdata/common/modules.hpp"

#include "platform/system/files.hpp"

namespace oxyra::appdata {

std::filesystem::path Modules::fileOf(const std::string& name) const {
    std::string rel = name;
    for (char& c : rel)
        if (c == '.') c = '/';
    rel += ".json";
    // Modules the build makes (the course catalogues, whose heights come from
    // the typeset pages) live beside the shipped ones, under generated/.
    std::error_code ec;
    // The overload taking ec reports a failed lookup as false instead of throwing, so the shipped
    // path is used.
    if (auto generated = resources_ / "generated" / rel; std::filesystem::is_regular_file(generated, ec))
        return generated;
    return resources_ / rel;
}

std::shared_ptr<const nlohmann::json> Modules::load(const std::string& name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    nlohmann::json value;
    if (auto b = builders_.find(name); b != builders_.end()) {
        value = b->second();
    } else if (auto v = files::readJson(fileOf(name), files::kModuleLimit)) {
        value = std::move(*v);
    } else {
        debug_.log("Module " + name + " could not be loaded");
    }
    // A failed load is stored as null too, so it is not tried again before unload().
    auto held = std::make_shared<const nlohmann::json>(std::move(value));
    loaded_[name] = held;
    return held;
}

bool Modules::unload(const std::string& name) { return loaded_.erase(name) != 0; }

}  // namespace oxyra::appdata
