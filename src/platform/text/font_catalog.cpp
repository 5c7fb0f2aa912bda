/*
 * Picks the font file for a piece of text. A string is first reduced to a script, then a role and
 * that script lead to a file and a face number, by way of named files in folders, fontconfig and
 * finally substitutes. Single characters take a second path, which goes from their Unicode block
 * to a file and then to a fontconfig query by character. Both paths keep their results, empty ones
 * included, in maps keyed by weight, so a search is not repeated while its entry stands. The
 * fontconfig configuration is loaded on first need and shared between catalogs.
 */
#include "platform/text/font_catalog.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#ifndef OXYRA_NO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <array>
#include <cstdio>
#include <system_error>

#include "platform/text/freetype_library.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Must be asked before isOtherCjk, whose ranges overlap these: halfwidth katakana such as U+FF71
// lies inside FF00 to FFEF, and U+31F0 inside 3190 to 33FF. Asked the other way round, such text
// would lose its sign of being Japanese.
bool isKana(char32_t c) {
    return inRange(c, 0x3040, 0x309F) || inRange(c, 0x30A0, 0x30FF) || inRange(c, 0x31F0, 0x31FF) ||
           inRange(c, 0xFF66, 0xFF9F) || inRange(c, 0x1B000, 0x1B16F);
}

// Besides the ideograph blocks this takes the iteration mark U+3005, the zero U+3007 and the
// numerals U+3021 to U+3029, which sit among the CJK punctuation. The last range spans the two
// supplementary ideographic planes whole.
bool isHan(char32_t c) {
    return inRange(c, 0x2E80, 0x2FDF) || c == 0x3005 || c == 0x3007 || inRange(c, 0x3021, 0x3029) ||
           inRange(c, 0x3400, 0x4DBF) || inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0xF900, 0xFAFF) ||
           inRange(c, 0x20000, 0x3FFFF);
}

// CJK punctuation, bopomofo, enclosed and compatibility characters, CJK
// compatibility forms, fullwidth and halfwidth forms: not in the Latin font.
bool isOtherCjk(char32_t c) {
    // Hangul is in none of the three tests: the gap between 312F and 3190 leaves out its
    // compatibility letters, and the syllables from U+AC00 are not listed either. Text in hangul
    // alone therefore counts as Latin in chooseScript.
    return inRange(c, 0x3000, 0x303F) || inRange(c, 0x3100, 0x312F) || inRange(c, 0x3190, 0x33FF) ||
           inRange(c, 0xFE30, 0xFE4F) || inRange(c, 0xFF00, 0xFFEF);
}

#ifndef OXYRA_NO_FONTCONFIG
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct LangSetDeleter {
    void operator()(FcLangSet* l) const { FcLangSetDestroy(l); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using LangSetPtr = std::unique_ptr<FcLangSet, LangSetDeleter>;

#endif

// FT_Face is itself a pointer to FT_FaceRec_, so a unique_ptr over the record type with this
// deleter owns exactly one opened face.
struct FaceDone {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

const char* weightName(FontWeight w) { return w == FontWeight::Bold ? "bold" : "regular"; }

#ifndef OXYRA_NO_FONTCONFIG
// Sorts fontconfig's weight scale into the two classes used here. Medium (100) passes as regular
// and demibold (180) as bold, while light (50) fits neither, so a light face is refused for both.
bool weightMatches(int fcWeight, FontWeight wanted) {
    if (wanted == FontWeight::Bold) return fcWeight >= FC_WEIGHT_DEMIBOLD;
    return fcWeight > FC_WEIGHT_LIGHT && fcWeight < FC_WEIGHT_DEMIBOLD;
}
#endif

// A null name marks an unused slot, since bundledFiles returns three entries for every script. The
// index is the face number inside a collection file, and 0 for a file with one face.
struct BundledFile {
    const char* name;
    int index;
};

// The files to look for under <resources>/fonts/: Debian's own collections
// first (same face order: 0 = JP, 2 = SC), then the single-language files the
// Noto project also ships.
std::array<BundledFile, 3> bundledFiles(FontWeight w, Script s) {
    const bool bold = w == FontWeight::Bold;
    switch (s) {
        case Script::Japanese:
            if (bold)
                return {
                    {{"NotoSansCJK-Bold.ttc", 0}, {"NotoSansCJKjp-Bold.otf", 0}, {"NotoSansJP-Bold.otf", 0}}};
            return {{{"NotoSansCJK-Regular.ttc", 0},
                     {"NotoSansCJKjp-Regular.otf", 0},
                     {"NotoSansJP-Regular.otf", 0}}};
        // Only the collection needs index 2 here. The single-language files hold one face each, so
        // they are opened at 0; swapping a name without its index would pick the wrong language or
        // fail to open.
        case Script::Chinese:
            if (bold)
                return {
                    {{"NotoSansCJK-Bold.ttc", 2}, {"NotoSansCJKsc-Bold.otf", 0}, {"NotoSansSC-Bold.otf", 0}}};
            return {{{"NotoSansCJK-Regular.ttc", 2},
                     {"NotoSansCJKsc-Regular.otf", 0},
                     {"NotoSansSC-Regular.otf", 0}}};
        case Script::Latin:
            break;
    }
    if (bold) return {{{"DejaVuSans-Bold.ttf", 0}, {nullptr, 0}, {nullptr, 0}}};
    return {{{"DejaVuSans.ttf", 0}, {nullptr, 0}, {nullptr, 0}}};
}

}  // namespace

// One kana settles the matter at once, whatever came before it, because ideographs alone do not
// tell Japanese from Chinese. Ideographs followed by kana give Japanese even when the preference
// is Chinese; ideographs alone give the preference; plain ASCII or an empty string gives Latin.
Script chooseScript(std::string_view utf8, Script cjkPreference) {
    bool han = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const utf8::Decoded d = utf8::decodeAt(utf8, pos);
        // Moves on before the validity test, so malformed bytes are stepped over rather than met
        // again. The loop ends only if decodeAt reports a length of at least 1.
        pos += d.length;
        if (!d.valid) continue;
        if (isKana(d.cp)) return Script::Japanese;
        if (isHan(d.cp) || isOtherCjk(d.cp)) han = true;
    }
    return han ? cjkPreference : Script::Latin;
}

// These names serve twice: findSystemFont compares them with what fontconfig offers, and inFolder
// writes them into the face it returns. A changed name must still be one the installed font lists,
// or the system match is refused.
std::string_view familyFor(Script script) {
    switch (script) {
        case Script::Japanese:
            return "Noto Sans CJK JP";
        case Script::Chinese:
            return "Noto Sans CJK SC";
        case Script::Latin:
            break;
    }
    return "DejaVu Sans";
}

// The tag steers fontconfig's choice between fonts that share ideographs but draw them differently
// by region.
std::string_view languageFor(Script script) {
    switch (script) {
        case Script::Japanese:
            return "ja";
        case Script::Chinese:
            return "zh-cn";
        case Script::Latin:
            break;
    }
    return "en";
}

// Opens the file afresh on each call and stops at the first character without a glyph. An empty
// text is covered by any font that opens; a file that cannot be opened covers nothing.
bool coversText(const FontFace& face, std::string_view utf8) {
    const FreeTypePtr freetype = sharedFreeType();
    if (!freetype) return false;
    FT_Face opened = nullptr;
    if (FT_New_Face(freetype.get(), face.file.string().c_str(), face.index, &opened) != 0) return false;
    // Declared after `freetype`, so it is destroyed first: the face is closed while the library
    // reference is still held.
    const std::unique_ptr<FT_FaceRec_, FaceDone> font(opened);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const utf8::Decoded d = utf8::decodeAt(utf8, pos);
        pos += d.length;
        // Control characters draw nothing, so a line break or a tab must not make a font count as
        // incomplete. Malformed bytes are not skipped: the code point decodeAt gives for them is
        // looked up like any other.
        if (d.cp < 0x20 || d.cp == 0x7F) continue;
        // FreeType answers 0, the missing-glyph slot, for a character the font does not map.
        if (FT_Get_Char_Index(font.get(), d.cp) == 0) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

FontCatalog::FontCatalog(Options options) : options_(std::move(options)) {}
FontCatalog::~FontCatalog() = default;

// The caches are keyed by this weight rather than by the role, so all roles but Emphasis share the
// same entries.
FontWeight FontCatalog::weightOf(FontRole role) {
    return role == FontRole::Emphasis ? FontWeight::Bold : FontWeight::Regular;
}

void FontCatalog::log(const std::string& line) const {
    if (options_.log) options_.log(line);
}

#ifndef OXYRA_NO_FONTCONFIG
struct FontCatalog::Fontconfig {
    std::shared_ptr<FcConfig> config;
};

namespace {

/// fontconfig's configuration, loaded once for the whole process when a
/// catalog first needs it (parsing its fifty-odd files takes 2 to 5 ms). A
/// configuration of our own rather than fontconfig's implicit one, so that all
/// of it is freed at exit; null when it cannot be loaded.
std::shared_ptr<FcConfig> sharedConfig() {
    // The static is set up once, even with several threads. A shared_ptr made from a null pointer
    // with a deleter still runs that deleter, hence the test before FcConfigDestroy. A failed load
    // stays null for the rest of the process.
    static const std::shared_ptr<FcConfig> config(FcInitLoadConfigAndFonts(), [](FcConfig* c) {
        if (c) FcConfigDestroy(c);
    });
    return config;
}

}  // namespace

// Callers must expect null, both when the option is off and after a failed load. fcFailed_
// remembers the failure, so the message is logged once per catalog and not at every search.
FontCatalog::Fontconfig* FontCatalog::fontconfig() {
    if (!options_.useFontconfig || fcFailed_) return nullptr;
    if (!fc_) {
        std::shared_ptr<FcConfig> config = sharedConfig();
        if (!config) {
            fcFailed_ = true;
            log("text: fontconfig could not load its configuration");
            return nullptr;
        }
        fc_ = std::make_unique<Fontconfig>(Fontconfig{std::move(config)});
    }
    return fc_.get();
}

namespace {

// fontconfig's match for family/weight/lang; never null unless there are no fonts.
PatternPtr matchPattern(FcConfig* config, std::string_view family, FontWeight weight, std::string_view lang) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return nullptr;
    // fontconfig reads up to a closing zero, which a string_view need not have, so both are copied
    // into strings first.
    const std::string familyZ(family), langZ(lang);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyZ.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!langZ.empty()) {
        const LangSetPtr langs(FcLangSetCreate());
        if (langs && FcLangSetAdd(langs.get(), reinterpret_cast<const FcChar8*>(langZ.c_str())))
            FcPatternAddLangSet(pattern.get(), FC_LANG, langs.get());  // copies the set
    }
    // The order matters: the configuration's rules edit the pattern first, then the defaults fill
    // what is still unset, and only then does FcFontMatch give correct results.
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return nullptr;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return PatternPtr(FcFontMatch(config, pattern.get(), &result));
}

// The match must not be null. The strings read from it belong to the pattern, so they are copied
// into the face, which may then outlive the match.
std::optional<FontFace> faceOf(const FcPattern* match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcChar8* family = nullptr;
    // The mask keeps the face number alone: an index of 0x10002 becomes 2.
    FontFace face{reinterpret_cast<const char*>(file), index & 0xFFFF, {}};  // high bits: variable instance
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        face.family = reinterpret_cast<const char*>(family);
    return face;
}

}  // namespace

std::optional<FontFace> FontCatalog::findSystemFont(std::string_view family, FontWeight weight,
                                                    std::string_view lang) {
    Fontconfig* fc = fontconfig();
    if (!fc) return std::nullopt;
    const PatternPtr match = matchPattern(fc->config.get(), family, weight, lang);
    if (!match) return std::nullopt;
    // fontconfig answers every query; make sure it found the family we asked
    // for (a face may list several family names) and the weight class.
    const std::string familyZ(family);
    // Every listed name is tried, as the wanted one may come second or later, after a name in
    // another language for instance. The loop ends when fontconfig has no further name to give.
    bool familyOk = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(familyZ.c_str())) == 0) {
            familyOk = true;
            break;
        }
    }
    // Stays at this value when the match states no weight, so such a face passes for regular and
    // is refused for bold.
    int fcWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &fcWeight);
    if (!familyOk || !weightMatches(fcWeight, weight)) return std::nullopt;
    std::optional<FontFace> face = faceOf(match.get());
    // faceOf took the first listed name; the one asked for replaces it, so that callers see the
    // same family whichever name the font lists first.
    if (face) face->family = familyZ;
    return face;
}
#else
// A build without fontconfig (the browser's) finds fonts only in folders.
struct FontCatalog::Fontconfig {};

// With null here and nothing from findSystemFont, lookUp still searches the system folders and the
// bundled fonts. The useFontconfig option therefore keeps its effect in this build, as it also
// governs those folders.
FontCatalog::Fontconfig* FontCatalog::fontconfig() { return nullptr; }

std::optional<FontFace> FontCatalog::findSystemFont(std::string_view, FontWeight, std::string_view) {
    return std::nullopt;
}
#endif

// The order of bundledFiles decides which file wins. Only its presence is tested, not whether it
// opens as a font, and a folder that cannot be looked at counts as one without the file.
std::optional<FontFace> FontCatalog::inFolder(const std::filesystem::path& dir, FontWeight weight,
                                              Script script) {
    for (const BundledFile& f : bundledFiles(weight, script)) {
        if (!f.name) continue;
        std::error_code ec;
        const std::filesystem::path file = dir / f.name;
        if (std::filesystem::is_regular_file(file, ec))
            return FontFace{file, f.index, std::string(familyFor(script))};
    }
    return std::nullopt;
}

// Without the test, an empty path joined with "fonts" would become a relative folder, searched for
// in the current directory.
std::optional<FontFace> FontCatalog::bundled(FontWeight weight, Script script) const {
    if (options_.resources.empty()) return std::nullopt;
    return inFolder(options_.resources / "fonts", weight, script);
}

// The intended family and weight are tried in all places before any substitute. Folders come first
// because a hit there avoids loading fontconfig's configuration at all; the bundled copy serves
// when the system has no exact match.
std::optional<FontFace> FontCatalog::lookUp(FontWeight weight, Script script) {
    const std::string_view family = familyFor(script);
    if (options_.useFontconfig)
        for (const auto& dir : options_.systemFolders)
            if (auto face = inFolder(dir, weight, script)) return face;
    if (auto face = findSystemFont(family, weight, languageFor(script))) return face;
    if (auto face = bundled(weight, script)) return face;

    const std::string wanted = std::string(family) + " " + weightName(weight);
    // Any installed font for the language: readable, if not the intended look.
#ifndef OXYRA_NO_FONTCONFIG
    if (Fontconfig* fc = fontconfig()) {
        // Unlike findSystemFont, this accepts whatever fontconfig returns, without checking
        // family, weight or language, so the log names the file that was really taken.
        if (const PatternPtr match =
                matchPattern(fc->config.get(), "sans-serif", weight, languageFor(script))) {
            if (auto face = faceOf(match.get())) {
                log("text: font " + wanted + " not found; using " + face->file.string() + " #" +
                    std::to_string(face->index) + " (" + face->family + ")");
                return face;
            }
        }
    }
#endif
    // The right script in the wrong weight is better than no font: with only
    // NotoSansCJK-Regular.ttc bundled, bold Japanese gets face 0 of that file.
    const FontWeight other = weight == FontWeight::Bold ? FontWeight::Regular : FontWeight::Bold;
    if (auto face = bundled(other, script)) {
        log("text: font " + wanted + " not found; using bundled " + face->file.string());
        return face;
    }
    log("text: no font found for " + wanted);
    return std::nullopt;
}

std::optional<FontFace> FontCatalog::resolve(FontRole role, Script script) {
    const FontWeight weight = weightOf(role);
    const auto key = std::make_pair(weight, script);
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    // An empty result is stored as well, which also keeps lookUp from logging the same missing
    // font at each call.
    return cache_[key] = lookUp(weight, script);
}

// ---------------------------------------------------------------------------
// Fallback faces.

namespace {

// Both ends belong to the block. The stem views a string literal, so it stays valid however long
// it is kept as part of a key.
struct ScriptBlock {
    char32_t first, last;
    std::string_view stem;
};

// The Unicode blocks of the scripts a name may be written in whose letters
// DejaVu Sans lacks, with the Noto face Debian's fonts-noto-core installs.
constexpr std::array<ScriptBlock, 24> kScriptBlocks{{
    {0x0530, 0x058F, "NotoSansArmenian"},   {0x0590, 0x05FF, "NotoSansHebrew"},
    {0x0600, 0x06FF, "NotoSansArabic"},     {0x0750, 0x077F, "NotoSansArabic"},
    {0x08A0, 0x08FF, "NotoSansArabic"},     {0x0900, 0x097F, "NotoSansDevanagari"},
    {0x0980, 0x09FF, "NotoSansBengali"},    {0x0A00, 0x0A7F, "NotoSansGurmukhi"},
    {0x0A80, 0x0AFF, "NotoSansGujarati"},   {0x0B00, 0x0B7F, "NotoSansOriya"},
    {0x0B80, 0x0BFF, "NotoSansTamil"},      {0x0C00, 0x0C7F, "NotoSansTelugu"},
    {0x0C80, 0x0CFF, "NotoSansKannada"},    {0x0D00, 0x0D7F, "NotoSansMalayalam"},
    {0x0D80, 0x0DFF, "NotoSansSinhala"},    {0x0E00, 0x0E7F, "NotoSansThai"},
    {0x0E80, 0x0EFF, "NotoSansLao"},        {0x1000, 0x109F, "NotoSansMyanmar"},
    {0x10A0, 0x10FF, "NotoSansGeorgian"},   {0x1200, 0x139F, "NotoSansEthiopic"},
    {0x1780, 0x17FF, "NotoSansKhmer"},      {0xA8E0, 0xA8FF, "NotoSansDevanagari"},
    {0xFB1D, 0xFB4F, "NotoSansHebrew"},     {0xFB50, 0xFEFF, "NotoSansArabic"},
}};

}  // namespace

// The blocks do not overlap, so their order in the table does not affect the result. U+05D0 gives
// NotoSansHebrew, while Cyrillic U+0416 is in no block and gives an empty stem, which sends
// fallback straight to fontconfig.
std::string_view FontCatalog::fallbackFamilyFile(char32_t cp) {
    for (const ScriptBlock& b : kScriptBlocks)
        if (cp >= b.first && cp <= b.last) return b.stem;
    return {};
}

std::optional<FontFace> FontCatalog::fallbackFile(std::string_view stem, FontWeight weight) const {
    std::vector<std::filesystem::path> dirs;
    if (options_.useFontconfig) dirs = options_.systemFolders;
    if (!options_.resources.empty()) dirs.push_back(options_.resources / "fonts");
    // Weight is the outer loop, so a bold file in the last folder is preferred to a regular one in
    // the first. For NotoSansThai in bold, NotoSansThai-Bold.ttf is sought in every folder before
    // NotoSansThai-Regular.ttf.
    for (const FontWeight w : {weight, FontWeight::Regular}) {
        const std::string name = std::string(stem) + (w == FontWeight::Bold ? "-Bold.ttf" : "-Regular.ttf");
        for (const auto& dir : dirs) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(dir / name, ec)) return FontFace{dir / name, 0, std::string(stem)};
        }
    }
    return std::nullopt;
}

#ifndef OXYRA_NO_FONTCONFIG
std::optional<FontFace> FontCatalog::fallbackFromFontconfig(char32_t cp, FontWeight weight) {
    Fontconfig* fc = fontconfig();
    if (!fc) return std::nullopt;
    PatternPtr pattern(FcPatternCreate());
    // A plain handle with no owner, so every way out has to release it: the early return does so
    // when only the pattern failed, and the normal path right after the set is added.
    FcCharSet* wanted = FcCharSetCreate();
    if (!pattern || !wanted) {
        if (wanted) FcCharSetDestroy(wanted);
        return std::nullopt;
    }
    FcCharSetAddChar(wanted, cp);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);  // copies the set
    FcCharSetDestroy(wanted);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(fc->config.get(), pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const PatternPtr match(FcFontMatch(fc->config.get(), pattern.get(), &result));
    // fontconfig answers with its best font even when none has the character.
    FcCharSet* has = nullptr;
    // The set read into `has` belongs to the match and must not be destroyed here.
    if (!match || FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp))
        return std::nullopt;
    return faceOf(match.get());
}
#else
std::optional<FontFace> FontCatalog::fallbackFromFontconfig(char32_t, FontWeight) { return std::nullopt; }
#endif

// An empty answer means that neither a file for the script nor fontconfig has the character at
// this time.
std::optional<FontFace> FontCatalog::fallback(FontRole role, char32_t cp) {
    const FontWeight weight = weightOf(role);
    if (const std::string_view stem = fallbackFamilyFile(cp); !stem.empty()) {
        // Keyed by stem and not by character, so all letters of a script share one search of the
        // folders.
        const auto key = std::make_pair(weight, stem);
        auto it = fallbacks_.find(key);
        if (it == fallbacks_.end()) it = fallbacks_.emplace(key, fallbackFile(stem, weight)).first;
        if (it->second) return it->second;
        // Each stem is requested once, whatever the weight. It is recorded only when a callback is
        // set, so one installed later is still asked. The iterator is not used after the call,
        // which leaves the callback free to change fallbacks_. The search then goes on, so this
        // character may still get a system font meanwhile.
        if (fetch_ && fetched_.insert(stem).second) fetch_(stem);
    }
    const auto key = std::make_pair(weight, cp);
    if (const auto it = fallbackChars_.find(key); it != fallbackChars_.end()) return it->second;
    std::optional<FontFace> face = fallbackFromFontconfig(cp, weight);
    if (face) {
        // Room enough for any value: the longest code point, U+10FFFF, takes eight characters and
        // the closing zero.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        log("text: " + std::string(code) + " drawn with " + face->file.string());
    }
    // Characters nobody can draw are remembered too, so repeated text does not query fontconfig
    // again for each of them.
    return fallbackChars_[key] = face;
}

}  // namespace oxyra
