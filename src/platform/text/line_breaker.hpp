#pragma once
// Line breaking for the app's texts (Latin scripts, Japanese, Simplified
// Chinese), independent of any font library: the caller supplies the measure.
//
// Rules, in the order they apply:
//  - "\n" (or "\r\n") always ends a line.
//  - Latin text breaks at spaces; the spaces at a break are dropped, so no line
//    starts or ends with them. It also breaks after a hyphen inside a word
//    ("Blutgas-" / "Analyse").
//  - CJK characters (Han, kana, CJK punctuation, fullwidth forms) allow a break
//    on either side, also next to Latin text ("Press START" / "ボタンを…").
//  - Never before a closing mark (。、，．・：；？！）」』】〉》〕］｝ ー, small kana,
//    ASCII , . ; : ! ? ) ] } %, …) and never after an opening mark （「『【〈《〔［｛
//    ( [ { …), not even across spaces: "Bonjour !" keeps its "!".
//  - Japanese breaks between phrases (振って | ください), where ICU can tell
//    them; inside a phrase only when the phrase is wider than the line.
//  - Lines are filled greedily. When that leaves a line of one or two
//    characters in text with CJK, the lines are balanced instead: the same
//    number of lines at the narrowest width that allows it. Latin text keeps
//    its greedy lines. A piece with no allowed break that is wider
//    than the line is split between characters (never inside a UTF-8
//    sequence, never before a combining mark); every line holds at least one
//    character, so a line narrower than one glyph still makes progress.
//  - maxWidth <= 0 (or NaN) turns wrapping off: only "\n" breaks.
// Invalid UTF-8 bytes count as one character each and are passed through.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace oxyra {

/// Width of a piece of text, in the same unit as maxWidth. Expected to grow
/// (not strictly) as the piece gets longer.
using MeasureFn = std::function<float(std::string_view)>;

/// How Han text is read: Japanese is broken between phrases, Chinese at any
/// character. Kana make a text Japanese; Han alone takes the interface's.
enum class CjkLanguage { Chinese, Japanese };

/// Breaks `utf8` into lines no wider than `maxWidth` where the rules allow.
/// An empty text gives one empty line; "a\n" gives "a" and "".
std::vector<std::string> breakLines(std::string_view utf8, float maxWidth, const MeasureFn& measure,
                                    CjkLanguage language = CjkLanguage::Chinese);

}  // namespace oxyra
