#!/usr/bin/env python3
"""Fixes and checks the typography of the app's texts in nine languages.

A number never parts from its unit at the end of a line, and each language
gets the marks its readers expect:

- every language: the space between a number and its unit ("4 °C", "30 min",
  "40 mmHg", "5 kPa", "95 %", "15 minutes") is a no-break space: U+00A0, the
  width of a word space, as English, German, Dutch, Italian, Portuguese and
  Spanish set it;
- French: the narrow no-break space U+202F instead, between a number and its
  unit, before ; : ! ? and inside « »; and the typographic apostrophe ’;
- the course pages: a word joiner after the en dash of a range ("7.35–7.45"),
  where their typesetter would otherwise break;
- Japanese and Chinese: one rule for numbers and units (a no-break space
  before a unit written in Latin letters or °C, none before % or a unit
  written in kana or Han), and one range mark per language: the wave dash 〜
  in Japanese, the full-width tilde ～ in Chinese. Their fonts have no U+202F,
  so it is never used there.

The fix is deterministic and idempotent: fixing a fixed text changes nothing,
so --check is simply "would --fix change anything".

    tools/content/typography.py --check          # exit 1 and list what is off
    tools/content/typography.py --fix            # rewrite the files in place
    tools/content/typography.py --check --banks  # only the question banks

The files: the translation table, the course page sources and the nine
question banks (--table, --course, --banks choose among them; all by default).
"""
import argparse
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
TABLE = ROOT / "resources/etc/config/translations.json"
BANKS = ROOT / "resources/etc/config/questions/languages"
COURSE = ROOT / "course/pages"
LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese", "spanish", "japanese",
             "chinese"]

NBSP, NNBSP = "\u00a0", "\u202f"
SPACES = " " + NBSP + NNBSP

# Unit symbols, and the words for minutes, seconds and hours in each language.
# A unit ends where no letter follows, so "5 s" is one but "5 samples" is not.
_SYMBOLS = ["°C", "mmol/L", "mmol/l", "µmol/L", "µmol/l", "nmol/L", "nmol/l", "mg/dL", "mg/dl", "g/dL",
            "g/dl", "g/L", "g/l", "IU/mL", "UI/mL", "IE/ml", "mL", "ml", "mmHg", "kPa", "min", "cm", "mm",
            "nm", "mg", "kg", "µL", "s", "h"]
_WORDS = ["minutes?", "seconds?", "hours?", "Minuten?", "Sekunden?", "Stunden?", "secondes?",
          "heures?", "minuten", "minuut", "seconden?", "uur", "minut[oi]", "second[oi]", "ore",
          "minutos?", "segundos?", "horas?"]


def _symbol(unit):
    # "mmol/L" may carry a word joiner after its slash, which keeps it whole.
    return re.escape(unit).replace("/", "/\u2060?")


_SYMBOL = "|".join(_symbol(u) for u in sorted(_SYMBOLS, key=len, reverse=True))
_UNIT = "(?:%s)" % "|".join([_SYMBOL] + _WORDS)
# A unit ends where no Latin letter follows ("5 s" but not "5 samples"; Han
# or kana may follow it at once in Japanese and Chinese).
_LETTER = "[A-Za-z\u00c0-\u024f]"
# A number: digits not glued to a Latin letter before them ("O2Hb" and "pCO2"
# are names, not numbers), with a decimal part.
_NUMBER = r"(?<!%s)\d+(?:[.,]\d+)?" % _LETTER
# A number, one space of any kind, then a unit or a percent sign.
_NUMBER_UNIT = re.compile(r"(%s)[%s](?=(?:%s)(?!%s)|%%)" % (_NUMBER, SPACES, _UNIT, _LETTER))
# Japanese and Chinese: a number and a unit in Latin letters or °C, with or
# without a space; a number and a percent sign; a range between two numbers.
_CJK_UNIT = re.compile(r"(%s)[%s]?(?=(?:%s)(?!%s))" % (_NUMBER, SPACES, _SYMBOL, _LETTER))
_CJK_PERCENT = re.compile(r"(?<=\d)[%s]+(?=[%%％])" % SPACES)
_RANGE = r"(?<=\d)[%s]*[%s][%s]*(?=[\d+−-])"
# French: the marks that take a narrow space before them, after anything but
# a space or another of them ("?!" stays together).
_FRENCH_BEFORE = re.compile(r"(?<=[^\s;:!?])[%s]?(?=[;:!?])" % SPACES)
_FRENCH_GUILLEMET_OPEN = re.compile(r"«[%s]*" % SPACES)
_FRENCH_GUILLEMET_CLOSE = re.compile(r"[%s]*»" % SPACES)


def _french_before(m):
    s, at = m.string, m.end()
    # A colon right between digits is a time or a ratio ("10:30", "1:1"), one
    # before "//" an address.
    if not m.group(0) and s[at] == ":" and (s[at - 1].isdigit() and s[at + 1:at + 2].isdigit()
                                             or s[at + 1:at + 3] == "//"):
        return ""
    return NNBSP


def _french(text):
    text = text.replace("'", "’")
    text = _NUMBER_UNIT.sub(lambda m: m.group(1) + NNBSP, text)
    text = _FRENCH_BEFORE.sub(_french_before, text)
    text = _FRENCH_GUILLEMET_OPEN.sub("«" + NNBSP, text)
    return _FRENCH_GUILLEMET_CLOSE.sub(NNBSP + "»", text)


def _cjk(text, range_mark, other_marks):
    text = _CJK_UNIT.sub(lambda m: m.group(1) + NBSP, text)
    text = _CJK_PERCENT.sub("", text)
    return re.sub(_RANGE % (SPACES, re.escape(range_mark + other_marks), SPACES), range_mark, text)


def fix(text, language):
    """The text with the typography of its language; fix(fix(t)) == fix(t)."""
    if language == "french":
        return _french(text)
    # Outside French the no-break space is the full one (and the CJK faces
    # have no glyph for the narrow one).
    text = text.replace(NNBSP, NBSP)
    if language == "japanese":
        return _cjk(text, "〜", "～~–")
    if language == "chinese":
        return _cjk(text, "～", "〜~–")
    return _NUMBER_UNIT.sub(lambda m: m.group(1) + NBSP, text)


# The course pages are typeset by Pango, which may break after the en dash of
# "7.35–7.45"; a word joiner after it keeps the range whole. The app's own
# line breaker never breaks there, so its texts go without.
_PAGE_RANGE = re.compile("(?<=\\d)–(?=\\d)")


def fix_page(text, language):
    """A course page source: fix() and ranges held together."""
    return _PAGE_RANGE.sub("–\u2060", fix(text, language))


# -- the files ----------------------------------------------------------------
def _fix_strings(value, language):
    """A JSON value with each of its texts (not its keys) fixed."""
    if isinstance(value, str):
        return fix(value, language)
    if isinstance(value, list):
        return [_fix_strings(v, language) for v in value]
    if isinstance(value, dict):
        return {k: _fix_strings(v, language) for k, v in value.items()}
    return value


def _fix_table(table):
    lookup = {key: {lang: fix(text, lang) if lang in LANGUAGES else text for lang, text in entry.items()}
              for key, entry in table["lookup"].items()}
    return dict(table, lookup=lookup)


def _json_text(value):
    return json.dumps(value, indent=2, ensure_ascii=False) + "\n"


def documents(table=True, course=True, banks=True):
    """(path, current text, fixed text) of every file chosen."""
    if table:
        text = TABLE.read_text(encoding="utf-8")
        yield TABLE, text, _json_text(_fix_table(json.loads(text)))
    if course:
        for language in LANGUAGES:
            for path in sorted((COURSE / language).rglob("*.txt")):
                text = path.read_text(encoding="utf-8")
                yield path, text, fix_page(text, language)
    if banks:
        for language in LANGUAGES:
            path = BANKS / f"{language}.json"
            text = path.read_text(encoding="utf-8")
            yield path, text, _json_text(_fix_strings(json.loads(text), language))


def differences(old, new):
    """The lines that the fix changes, with the spaces it sets made visible
    (the fix never adds or removes a line)."""
    return ["line %d: %s" % (n, _visible(b.strip())[:160])
            for n, (a, b) in enumerate(zip(old.splitlines(), new.splitlines()), 1) if a != b]


def _visible(text):
    return text.replace(NBSP, "⍽").replace(NNBSP, "˽")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", action="store_true", help="report, change nothing, exit 1 if off")
    mode.add_argument("--fix", action="store_true", help="rewrite the files in place")
    ap.add_argument("--table", action="store_true", help="the translation table")
    ap.add_argument("--course", action="store_true", help="the course page sources")
    ap.add_argument("--banks", action="store_true", help="the question banks")
    args = ap.parse_args(argv)
    chosen = (args.table, args.course, args.banks)
    if not any(chosen):
        chosen = (True, True, True)
    off = 0
    for path, text, fixed in documents(*chosen):
        if text == fixed:
            continue
        off += 1
        where = path.relative_to(ROOT) if path.is_relative_to(ROOT) else path
        if args.fix:
            path.write_text(fixed, encoding="utf-8")
            print("typography: fixed %s" % where)
            continue
        found = differences(text, fixed)
        print("typography: %s: %d places to fix, e.g." % (where, len(found)))
        for f in found[:5]:
            print("  " + f)
    if args.check and off:
        print("typography: %d files to fix; run tools/content/typography.py --fix" % off)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
