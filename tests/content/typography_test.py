#!/usr/bin/env python3
"""The typography fixer: what it changes in each language, what it leaves
alone, and that fixing twice changes nothing, on cases and on every real text.

    typography_test.py
"""
import json
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools/content"))
import typography  # noqa: E402

NB, NN = "\u00a0", "\u202f"

# (language, text as written, text as fixed)
CASES = [
    # Number and unit, every unit kind; the space becomes a no-break one.
    ("english", "within 30 min at 4 °C", f"within 30{NB}min at 4{NB}°C"),
    ("english", "35–45 mmHg (4.7–6.0 kPa), 95 %", f"35–45{NB}mmHg (4.7–6.0{NB}kPa), 95{NB}%"),
    ("english", "0.33 mmol/L per 1 g/L, 15 minutes", f"0.33{NB}mmol/L per 1{NB}g/L, 15{NB}minutes"),
    ("german", "in 30 Sekunden, 1,5 ml und 5 g/dl", f"in 30{NB}Sekunden, 1,5{NB}ml und 5{NB}g/dl"),
    ("spanish", "en 30 segundos y 2 horas", f"en 30{NB}segundos y 2{NB}horas"),
    # Not a unit, or not a number: untouched.
    ("english", "5 samples, 2 or 3 times, pO2 95, O2 Hb, 7 to 17 times in 5 s",
     f"5 samples, 2 or 3 times, pO2 95, O2 Hb, 7 to 17 times in 5{NB}s"),
    ("english", "pO2 95%, already 30\u00a0min", "pO2 95%, already 30\u00a0min"),
    # French: narrow spaces before units and ; : ! ?, inside « », ’.
    ("french", "l'air : 30 min ! Vraiment ? Oui ; «  bien  »",
     f"l’air{NN}: 30{NN}min{NN}! Vraiment{NN}? Oui{NN}; «{NN}bien{NN}»"),
    ("french", f"Attention! 95{NB}% d'erreur:", f"Attention{NN}! 95{NN}% d’erreur{NN}:"),
    # French: a time, a ratio, an address, "?!" and a caution line's "! " stay.
    ("french", "à 10:30, 1:1, https://x ?!\n! Ne secouez pas",
     f"à 10:30, 1:1, https://x{NN}?!\n! Ne secouez pas"),
    # Japanese: one spacing rule, the wave dash for ranges.
    ("japanese", "40mmHg、37 °C、90 %、30分、7.35～7.45、5–15秒",
     f"40{NB}mmHg、37{NB}°C、90%、30分、7.35〜7.45、5〜15秒"),
    ("japanese", "O2Hbは3 mmol/\u2060L", f"O2Hbは3{NB}mmol/\u2060L"),
    # Chinese: the same spacing, the full-width tilde for ranges.
    ("chinese", "约0.025 mL，5〜7%，7.35–7.45，−2～+2 mmol/L",
     f"约0.025{NB}mL，5～7%，7.35～7.45，−2～+2{NB}mmol/L"),
]


class Fix(unittest.TestCase):
    def test_cases(self):
        for language, text, fixed in CASES:
            with self.subTest(language=language, text=text):
                self.assertEqual(typography.fix(text, language), fixed)
                self.assertEqual(typography.fix(fixed, language), fixed)

    def test_page_ranges_are_held_together(self):
        # Only a dash between two numbers; the app's texts keep theirs plain.
        self.assertEqual(typography.fix_page("pH 7.35–7.45, 35–45 mmHg, 3 – 4, a–b", "english"),
                         f"pH 7.35–\u20607.45, 35–\u206045{NB}mmHg, 3 – 4, a–b")
        self.assertEqual(typography.fix("pH 7.35–7.45", "english"), "pH 7.35–7.45")

    def test_no_narrow_space_outside_french(self):
        # The Japanese and Chinese faces have no glyph for U+202F.
        for language in typography.LANGUAGES:
            if language != "french":
                with self.subTest(language=language):
                    self.assertNotIn(NN, typography.fix(f"30{NN}min : 5 % ? « a » 検体{NN}は", language))

    def test_every_text_is_a_fixed_point(self):
        # Fixing the fixed texts changes nothing, and no line is added or lost.
        for path, text, fixed in typography.documents():
            with self.subTest(path=str(path)):
                language = next((l for l in typography.LANGUAGES if l in path.parts or
                                 path.stem == l), None)
                if path == typography.TABLE:
                    again = typography._json_text(typography._fix_table(json.loads(fixed)))
                elif path.suffix == ".json":
                    again = typography._json_text(
                        typography._fix_strings(json.loads(fixed), language))
                else:
                    again = typography.fix_page(fixed, language)
                self.assertEqual(again, fixed)
                self.assertEqual(text.count("\n"), fixed.count("\n"))


class Check(unittest.TestCase):
    def test_check_fails_on_a_text_to_fix_and_names_it(self):
        import contextlib
        import io
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            table = pathlib.Path(tmp) / "translations.json"
            table.write_text('{"lookup": {"K": {"english": "in 30 min", "french": "l\'air"}}}',
                             encoding="utf-8")
            saved = typography.TABLE
            typography.TABLE = table
            try:
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    self.assertEqual(typography.main(["--check", "--table"]), 1)
                self.assertIn("translations.json", out.getvalue())
                with contextlib.redirect_stdout(io.StringIO()):
                    self.assertEqual(typography.main(["--fix", "--table"]), 0)
                    self.assertEqual(typography.main(["--check", "--table"]), 0)
                self.assertIn(f"30{NB}min", table.read_text(encoding="utf-8"))
            finally:
                typography.TABLE = saved


if __name__ == "__main__":
    unittest.main()
