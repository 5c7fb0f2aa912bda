// The fonts that FontRole::Body and FontRole::Emphasis map to provide a glyph for
// every character of every text of each language: the translation table and
// the question banks.
#include <gtest/gtest.h>


#include "appdata/main/course_material/catalogue.hpp"
#include "platform/system/files.hpp"
#include "platform/text/font_catalog.hpp"

namespace oxyra {
namespace {

const char* roleName(FontRole role) { return role == FontRole::Body ? "body" : "emphasis"; }

const char* const kLanguages[] = {"english",    "german",  "french",   "dutch",  "italian",
                                  "portuguese", "spanish", "japanese", "chinese"};

/// Every text a user of the language can see, from the table and the bank.
std::vector<std::string> textsOf(const std::string& lang) {
    const std::filesystem::path res = OXYRA_RESOURCE_DIR;
    std::vector<std::string> out;
    auto table = files::readJson(res / "etc/config/translations.json");
    for (const auto& [key, entry] : (*table)["lookup"].items()) {
        if (entry.contains(lang))
            out.push_back(entry[lang]);
        else if (lang == "english")
            out.push_back(key);  // English shows the key itself
    }
    auto bank = files::readJson(res / ("etc/config/questions/languages/" + lang + ".json"));
    for (const auto& round : *bank)
        for (const auto& q : round) {
            out.push_back(q["question"]);
            out.push_back(q["correctFeedback"]);
            out.push_back(q["incorrectFeedback"]);
            for (const auto& a : q["answers"]) out.push_back(a["label"]);
        }
    return out;
}

TEST(FontCoverage, EveryTextOfEveryLanguageHasItsGlyphs) {
    FontCatalog catalog({});
    for (const char* lang : kLanguages) {
        const Script pref = std::string(lang) == "chinese" ? Script::Chinese : Script::Japanese;
        const auto texts = textsOf(lang);
        ASSERT_GT(texts.size(), 150u) << lang;
        for (FontRole font : {FontRole::Body, FontRole::Emphasis}) {
            for (const auto& t : texts) {
                const Script s = chooseScript(t, pref);
                if (std::string(lang) == "japanese") {
                    EXPECT_NE(s, Script::Chinese) << t;
                }
                if (std::string(lang) == "chinese") {
                    EXPECT_NE(s, Script::Japanese) << t;
                }
                auto face = catalog.resolve(font, s);
                ASSERT_TRUE(face) << roleName(font) << " " << lang;
                EXPECT_TRUE(coversText(*face, t))
                    << lang << " / " << roleName(font) << " (" << face->file << "): " << t;
            }
        }
    }
}

TEST(FontCoverage, TheFormulasOfTheBloodGasMenuAreDrawnByAFaceThatHasTheirGlyphs) {
    // Sub- and superscript digits and signs (₂ ₃ ² ⁺ ⁻). The CJK faces lack
    // most of them, so a formula must be drawn by the Latin face in every
    // language, the Japanese and Chinese interfaces included.
    FontCatalog catalog({});
    const auto& forms = appdata::course_material::labelDisplayForms();
    ASSERT_FALSE(forms.empty());
    for (FontRole font : {FontRole::Body, FontRole::Emphasis})
        for (const Script preference : {Script::Japanese, Script::Chinese})
            for (const auto& [key, form] : forms) {
                const Script script = chooseScript(form, preference);
                EXPECT_EQ(script, Script::Latin) << form;
                auto face = catalog.resolve(font, script);
                ASSERT_TRUE(face) << roleName(font);
                EXPECT_TRUE(coversText(*face, form)) << face->file << ": " << form;
            }
}

}  // namespace
}  // namespace oxyra
