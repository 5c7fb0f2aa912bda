/*
 * Turns a language's course catalogue from JSON into the entry lists of the two course menus.
 * registerCatalogues has to come first: it gives each language's module a builder that translates
 * the labels inside the JSON, and loadCatalogue then loads the module and parses its records into
 * entries. Damage stays local: an unusable record is dropped, while a bad image, colour or font
 * size costs the entry just that detail. parseEntry also serves the scenes that receive a record
 * as their `content` parameter.
 */
#include "appdata/main/course_material/catalogue.hpp"

#include <cmath>

#include "appdata/common/helper.hpp"
#include "platform/system/files.hpp"

namespace oxyra::appdata::course_material {

namespace {
using nlohmann::json;

// Both translated() and loadCatalogue() walk these names. loadCatalogue() puts whatever is not
// "mainMenu" into bloodGas, so a third name here needs a branch of its own there.
constexpr const char* kLists[] = {"mainMenu", "bloodGas"};
constexpr double kMostFontSize = 100;

/// A display size: a positive, finite number of content units.
std::optional<float> size(const json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    // Checked while still a double, so that the narrowing to float below cannot overflow.
    if (!std::isfinite(v) || v <= 0 || v > 1e6) return std::nullopt;
    return static_cast<float>(v);
}

// All three channels or nothing: {"R": 1, "G": 0.5} gives no colour, because B is missing.
std::optional<Color> colour(const json& record) {
    auto it = record.find("colour");
    if (it == record.end() || !it->is_object()) return std::nullopt;
    float c[3];
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto v = it->find(names[i]);
        if (v == it->end() || !v->is_number()) return std::nullopt;
        const double x = v->get<double>();
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!(x >= 0 && x <= 1)) return std::nullopt;
        c[i] = static_cast<float>(x);
    }
    return Color{c[0], c[1], c[2]};
}

std::vector<PageImage> pageImages(const json& list) {
    std::vector<PageImage> out;
    if (!list.is_array()) return out;
    for (const auto& i : list) {
        if (!i.is_object()) continue;
        auto img = i.find("img");
        const auto w = size(i, "width"), h = size(i, "height");
        if (img == i.end() || !img->is_string() || !w || !h) continue;
        out.push_back({img->get<std::string>(), *w, *h});
    }
    return out;
}

/// The catalogue file with every entry's label translated.
json translated(AppContext& ctx, const std::string& name) {
    auto value = files::readJson(ctx.modules.fileOf(name), files::kModuleLimit);
    if (!value) {
        ctx.log("Module " + name + " could not be loaded");
        // A null value is not an object, so loadCatalogue() answers it with empty lists.
        return nullptr;
    }
    if (!value->is_object()) return *value;
    for (const char* list : kLists) {
        auto it = value->find(list);
        if (it == value->end() || !it->is_array()) continue;
        for (auto& entry : *it) {
            if (!entry.is_object()) continue;
            auto label = entry.find("label");
            if (label != entry.end() && label->is_string()) {
                // Copied before the label is overwritten, since the translation replaces the key
                // in place.
                const std::string key = label->get<std::string>();
                *label = helper::L(ctx, key);
                // Stored in the record itself, so the key survives when a scene parses the
                // handed-on record again.
                entry["labelKey"] = key;  // for the display form of the row
            }
        }
    }
    return *value;
}
}  // namespace

const std::vector<PageImage>& CatalogueEntry::imagesFor(const std::string& folder) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<PageImage> none;
    auto it = images.find(folder);
    return it == images.end() ? none : it->second;
}

std::string moduleName(const std::string& language) { return "etc.config.course_material." + language; }

void registerCatalogues(AppContext& ctx) {
    for (const auto& language : ctx.settings.mainMenu) {
        const std::string name = moduleName(language.key);
        // The name is captured by value because the loop variable is gone when the builder runs;
        // the context is captured by reference and must outlive the builder.
        ctx.modules.registerBuilder(name, [&ctx, name] { return translated(ctx, name); });
    }
}

std::optional<CatalogueEntry> parseEntry(const json& record) {
    if (!record.is_object()) return std::nullopt;
    auto label = record.find("label"), scene = record.find("scene");
    if (label == record.end() || !label->is_string() || scene == record.end() || !scene->is_string())
        return std::nullopt;
    CatalogueEntry e;
    e.label = label->get<std::string>();
    auto key = record.find("labelKey");
    // A record that never went through translated() has no labelKey, so its label stands in as the
    // key and rowText() can still find a display form.
    e.labelKey = key != record.end() && key->is_string() ? key->get<std::string>() : e.label;
    e.scene = scene->get<std::string>();
    e.record = record;
    if (auto content = record.find("content"); content != record.end() && content->is_object()) {
        e.hasContent = true;
        if (auto images = content->find("images"); images != content->end() && images->is_object())
            for (const auto& [folder, list] : images->items()) e.images[folder] = pageImages(list);
    }
    e.colour = colour(record);
    if (auto sizes = record.find("fontSize"); sizes != record.end() && sizes->is_object())
        for (const auto& [device, value] : sizes->items())
            // A row text the size of the screen at most: a huge size would make huge pictures.
            if (value.is_number() && value.get<double>() > 0 && value.get<double>() <= kMostFontSize)
                e.fontSize[device] = value.get<float>();
    return e;
}

const std::map<std::string, std::string>& labelDisplayForms() {
    // The labels of the blood-gas list are plain-text keys; the pages write
    // them with sub- and superscripts, and so does the menu.
    static const std::map<std::string, std::string> forms = {
        {"H+", "H⁺"},     {"pO2", "pO₂"}, {"pCO2", "pCO₂"}, {"Na+", "Na⁺"},   {"K+", "K⁺"},
        {"Cl-", "Cl⁻"},   {"Ca++", "Ca²⁺"}, {"sO2%", "sO₂%"}, {"O2Hb", "O₂Hb"}, {"HCO3-", "HCO₃⁻"},
    };
    return forms;
}

std::string CatalogueEntry::rowText() const {
    // Only where the label is still the key: a language that translates a
    // label keeps its own words.
    const auto& forms = labelDisplayForms();
    auto it = forms.find(labelKey);
    // With key "Na+", an untranslated label "Na+" is shown as "Na⁺", but a label translated to
    // "Natrium" stays "Natrium".
    return it != forms.end() && label == labelKey ? it->second : label;
}

Catalogue loadCatalogue(AppContext& ctx) {
    const std::string language = helper::getLanguage(ctx);
    const auto module = ctx.modules.load(moduleName(language));
    Catalogue c;
    if (!module || !module->is_object()) return c;
    for (const char* list : kLists) {
        auto it = module->find(list);
        if (it == module->end() || !it->is_array()) continue;
        auto& out = std::string(list) == "mainMenu" ? c.mainMenu : c.bloodGas;
        // Entries hold their own copies of the records, so the returned catalogue does not depend
        // on the module's JSON.
        for (const auto& record : *it)
            if (auto e = parseEntry(record)) out.push_back(std::move(*e));
    }
    return c;
}

}  // namespace oxyra::appdata::course_material
