#pragma once
// Maps the app's font roles (body, emphasis) and a script to a font file on
// this machine.
//
// Lookup order for one (weight, script):
//  1. the family's file where the distribution installs it (Debian's
//     DejaVuSans.ttf, NotoSansCJK-Regular.ttc, ...): on a standard install
//     fontconfig answers with exactly these files, and loading its
//     configuration would cost 2 to 5 ms of start-up;
//  2. fontconfig: the family we want (DejaVu Sans, Noto Sans CJK JP, Noto Sans
//     CJK SC) at the weight we want, checked after the match, because
//     fontconfig never fails and quietly answers with some other family;
//  3. a font bundled with the app under <resources>/fonts/ (phones have no
//     fontconfig);
//  4. whatever installed font fontconfig offers for the script's language,
//     reported through the log.
// Steps 1, 2 and 4 are the system's fonts, used only with useFontconfig.
//
// A character that face lacks (Devanagari, Thai, Bengali, ... in a name)
// gets a fallback face: the Noto face of its script (NotoSansThai-Regular.ttf)
// in the same folders and then under <resources>/fonts/, or else fontconfig's
// choice of an installed font that has the character.
// Only Regular and Bold are installed, so the emphasis role takes the Bold files.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/text_engine.hpp"  // FontRole

namespace oxyra {

enum class Script { Latin, Japanese, Chinese };

/// One face in a font file; `index` picks the face of a collection (.ttc).
struct FontFace {
    std::filesystem::path file;
    int index = 0;
    std::string family;  ///< as reported by fontconfig, or the family we asked for when bundled
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

enum class FontWeight { Regular, Bold };

/// The script whose font should draw the whole string: any kana makes it
/// Japanese; Han (or other CJK-only characters such as 「」 or fullwidth forms,
/// which the Latin font lacks) gives `cjkPreference`, which the app sets from
/// the interface language; anything else is Latin.
Script chooseScript(std::string_view utf8, Script cjkPreference);

/// The family and fontconfig language the app uses for a script.
std::string_view familyFor(Script script);
std::string_view languageFor(Script script);

/// True when the face has a glyph for every character of the text (line
/// breaks and other control characters are not looked up). False when the
/// face cannot be opened.
bool coversText(const FontFace& face, std::string_view utf8);

class FontCatalog {
public:
    using Log = std::function<void(std::string_view)>;

    struct Options {
        /// The app's read-only resource folder; bundled fonts are looked up in
        /// its "fonts/" subfolder. Empty: none.
        std::filesystem::path resources;
        /// Off on systems without fontconfig, and in tests of the bundled path.
        bool useFontconfig = true;
        /// Receives one line per fallback.
        Log log;
        /// Where the distribution installs the families, searched for the
        /// same file names as <resources>/fonts/.
        std::vector<std::filesystem::path> systemFolders = {"/usr/share/fonts/truetype/dejavu",
                                                            "/usr/share/fonts/opentype/noto",
                                                            "/usr/share/fonts/truetype/noto"};
    };

    explicit FontCatalog(Options options);
    ~FontCatalog();
    FontCatalog(const FontCatalog&) = delete;
    FontCatalog& operator=(const FontCatalog&) = delete;

    /// The weight a font role is drawn in.
    [[nodiscard]] static FontWeight weightOf(FontRole role);

    /// The face for a font role in a script; nothing when no font at all
    /// can be found. Results are cached.
    /// Forgets the faces found missing, so that the next resolve() looks
    /// for them again (fonts added to the folders after start).
    void forgetMissing() {
        std::erase_if(cache_, [](const auto& entry) { return !entry.second; });
        std::erase_if(fallbacks_, [](const auto& entry) { return !entry.second; });
        std::erase_if(fallbackChars_, [](const auto& entry) { return !entry.second; });
    }
    std::optional<FontFace> resolve(FontRole role, Script script);
    /// Whether a face was looked for and not found since the last
    /// forgetMissing(): a text was laid out without some of its letters.
    [[nodiscard]] bool anyMissing() const {
        const auto none = [](const auto& entry) { return !entry.second; };
        return std::any_of(cache_.begin(), cache_.end(), none) ||
               std::any_of(fallbacks_.begin(), fallbacks_.end(), none) ||
               std::any_of(fallbackChars_.begin(), fallbackChars_.end(), none);
    }

    /// Asked once for each fallback face found in no folder (see TextEngine::fetchMissingFonts).
    void fetchMissing(std::function<void(std::string_view stem)> fetch) { fetch_ = std::move(fetch); }

    /// A face in the role's weight (or Regular, when there is no Bold) with a
    /// glyph for `cp`, for a character the script's face lacks; nothing when
    /// none is found. Cached per script, or per character when fontconfig
    /// chose.
    std::optional<FontFace> fallback(FontRole role, char32_t cp);

    /// The file name stem of the Noto face for the script of `cp`
    /// ("NotoSansThai"), or empty for a script without one of its own.
    static std::string_view fallbackFamilyFile(char32_t cp);

    /// fontconfig's best match for the family at the weight and language, or
    /// nothing when the match is another family or another weight class (or
    /// fontconfig is off or has no fonts).
    std::optional<FontFace> findSystemFont(std::string_view family, FontWeight weight, std::string_view lang);

private:
    struct Fontconfig;  // the loaded configuration, taken on first use
    Fontconfig* fontconfig();
    std::optional<FontFace> lookUp(FontWeight weight, Script script);
    std::optional<FontFace> bundled(FontWeight weight, Script script) const;
    static std::optional<FontFace> inFolder(const std::filesystem::path& dir, FontWeight weight, Script script);
    void log(const std::string& line) const;

    Options options_;
    std::unique_ptr<Fontconfig> fc_;
    [[maybe_unused]] bool fcFailed_ = false;  // unused where there is no fontconfig
    std::optional<FontFace> fallbackFile(std::string_view stem, FontWeight weight) const;
    std::optional<FontFace> fallbackFromFontconfig(char32_t cp, FontWeight weight);

    std::map<std::pair<FontWeight, Script>, std::optional<FontFace>> cache_;
    std::map<std::pair<FontWeight, std::string_view>, std::optional<FontFace>> fallbacks_;
    std::map<std::pair<FontWeight, char32_t>, std::optional<FontFace>> fallbackChars_;
    std::function<void(std::string_view)> fetch_;
    std::set<std::string_view> fetched_;  // stems asked for
};

}  // namespace oxyra
