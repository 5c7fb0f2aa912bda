#pragma once
// The small functions many scenes share.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "appdata/app_context.hpp"
#include "platform/widgets/button.hpp"

namespace oxyra::appdata::helper {

// Device class.
bool isTall(const AppContext& ctx);
bool isIphone(const AppContext& ctx);
bool isIpad(const AppContext& ctx);

// Localisation.
/// The text of a translation key in the current language; the key itself
/// when the table has no entry or the entry no field for the language.
std::string L(const AppContext& ctx, const std::string& key);
/// The language saved in settings.json ("english" when there is none, or when
/// it names no language of the list); also stored in globals.LANGUAGE.
std::string getLanguage(AppContext& ctx);

/// The two logos in the bottom corners, put on the stage over every scene for
/// the rest of the run. `animate`: hidden, then after `delayMs` shown and
/// slid up into place over 1000 ms.
void addFooter(AppContext& ctx, Group* ignored = nullptr, bool animate = false, double delayMs = 0);
/// The 145 x 60 small button of the games and panels ("Start", "Okay"), with
/// the translation of `labelKey` in the button font, into `parent`.
std::shared_ptr<Button> newSmallButton(AppContext& ctx, Group& parent, const std::string& labelKey,
                                       std::function<void()> onRelease);
/// A rectangle of the grey level covering the content area, into `group`.
std::shared_ptr<Rect> addBg(AppContext& ctx, Group& group, int grey);

/// A range entry of a mini-game measurement.
struct Range {
    double min = 0, max = 0, offsetCalc = 0, goodBounds = 0;
};
/// 1 inside [min, max]; else 0.5 within goodBounds of offsetCalc; else 0.
double getMiniGameScore(const Range& range, double value);

/// Seconds as "MM:SS", or "HH:MM:SS" from one hour on; fractions dropped.
std::string getTimeAsStr(double seconds);
/// The duration in seconds a time text stands for ("01:00:05" -> 3605).
/// Texts that are not of that form give nothing.
std::optional<double> timeTextSeconds(const std::string& text);

/// Inserts the entry in front of the first old entry it beats (a higher score,
/// or an equal score and a shorter time) and keeps the first ten.
nlohmann::json sortScoreboard(const nlohmann::json& list, const nlohmann::json& entry);

/// Today's local date as "DD/MM/YYYY".
std::string getToday(const AppContext& ctx);

/// Unloads a loaded module so that its next load runs afresh.
void unsetPackage(AppContext& ctx, const std::string& moduleName);

/// True when the file resolves in the base folder and can be opened for reading.
bool fileExists(const AppContext& ctx, const std::string& name, BaseDir base = BaseDir::Resource);
/// Creates the folders as one nested path inside the base folder.
void createSubFolders(const AppContext& ctx, const std::vector<std::string>& folders,
                      BaseDir base = BaseDir::Resource);
/// Creates the folders of a relative file path in the documents folder.
void createSubFoldersFromFilename(const AppContext& ctx, const std::string& path);

}  // namespace oxyra::appdata::helper
