#pragma once
// The course catalogues "etc.config.course_material.<language>": the entries
// of the two course menus in display order and, for every page, its images per
// image folder with their display sizes.
//
// A catalogue is a data module whose labels are translation keys. It is
// translated once, when it is first loaded, in the language set at that
// moment, and then stays loaded for the run: the course scenes always call
// helper::getLanguage() before they load it, so its labels are in its own
// language.
//
//   {"mainMenu": [entry...], "bloodGas": [entry...]}
//   entry = {"label": "Sample Collection", "scene": "appdata.main.course_material.content",
//            "content": {"images": {"iphone": [{"img": ..., "width": 320, "height": 1048}], "ipad": [...]}},
//            "colour": {"R": .., "G": .., "B": ..}, "fontSize": {"ipad": 22}}   (colour, fontSize optional)
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "appdata/app_context.hpp"

namespace oxyra::appdata::course_material {

struct PageImage {
    std::string img;  ///< the catalogue path (never opened: it only forms names)
    float width = 0, height = 0;
};

struct CatalogueEntry {
    std::string label;     ///< translated
    std::string labelKey;  ///< the translation key it came from
    std::string scene;  ///< the scene its row opens
    /// Page images by image folder, top to bottom; empty without content.
    std::map<std::string, std::vector<PageImage>> images;
    bool hasContent = false;
    std::optional<Color> colour;
    std::map<std::string, float> fontSize;  ///< row text size by device class
    nlohmann::json record;                  ///< the entry as loaded, handed on as `content`

    /// The row text of the menu: the label, with chemical formulas in their
    /// display forms ("pO2" is shown as "pO₂", "Ca++" as "Ca²⁺").
    [[nodiscard]] std::string rowText() const;
    /// The page images of an image folder (none when the entry has no list for it).
    [[nodiscard]] const std::vector<PageImage>& imagesFor(const std::string& folder) const;
};

struct Catalogue {
    std::vector<CatalogueEntry> mainMenu, bloodGas;
};

/// The display forms of label keys that are chemical formulas written in
/// plain text: "pO2" -> "pO₂", "Ca++" -> "Ca²⁺", "Cl-" -> "Cl⁻" ...
const std::map<std::string, std::string>& labelDisplayForms();

/// "etc.config.course_material." + language.
std::string moduleName(const std::string& language);

/// Registers the loader of every language's catalogue with the modules, so
/// that loading one translates its labels.
void registerCatalogues(AppContext& ctx);

/// The entry a record describes. Nothing for a record that is not an object
/// with a text `label` and `scene`. Page images that are not objects with a
/// text `img` and positive, finite sizes are left out, as are a colour or
/// font sizes of the wrong types.
std::optional<CatalogueEntry> parseEntry(const nlohmann::json& record);

/// The catalogue of the saved language (read again with helper::getLanguage),
/// loaded once per run. A missing or damaged catalogue gives empty lists;
/// records that are no entries are left out.
Catalogue loadCatalogue(AppContext& ctx);

}  // namespace oxyra::appdata::course_material
