#!/usr/bin/env python3
"""The test-wise player's rules of tools/content/answer_cues.py, on small made-up questions."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools/content"))
import answer_cues  # noqa: E402


def question(labels, right):
    return {"question": "?", "answers": [{"label": l, "isCorrect": i == right} for i, l in enumerate(labels)]}


class Rules(unittest.TestCase):
    def test_each_rule_keeps_the_answers_it_points_at(self):
        cases = [
            # rule, language, labels, kept (None: no hint)
            ("hedged", "english", ["It may be venous", "It is arterial", "It clotted", "It is mixed"], {0}),
            ("hedged", "english", ["Cannot tell", "It is arterial", "It clotted", "It is mixed"], None),
            ("hedged", "german", ["Es ist arteriell", "Es kann venös sein", "Es gerinnt", "Es ist gemischt"], {1}),
            ("hedged", "chinese", ["肉眼看不出，部分分析仪可检出", "粉红色", "有泡沫", "去除凝块后分析其余部分"], {0}),
            ("absolute", "english", ["Never: it is fine", "At once", "Later", "In the lab"], {1, 2, 3}),
            ("absolute", "french", ["Jamais", "Tout de suite", "Plus tard", "Au laboratoire"], {1, 2, 3}),
            ("absolute", "spanish", ["Sin ningún riesgo", "Con riesgo", "Depende", "Otro"], {1, 2, 3}),
            ("unchanged", "english", ["It rises", "It falls", "It stays the same", "It doubles"], {0, 1, 3}),
            ("unchanged", "spanish", ["Sube", "Baja", "Se mantiene estable", "Se duplica"], {0, 1, 3}),
            ("pair", "english", ["Potassium, falsely low", "Potassium, falsely high", "Sodium", "Calcium"], {0, 1}),
            ("pair", "english", ["pCO2 rises and pH falls", "pCO2 falls and pH rises", "Both rise", "No change"],
             {0, 1}),
            ("pair", "english", ["Femoral artery", "Brachial artery", "Ulnar artery", "Radial artery"], None),
            ("pair", "japanese", ["偽低値になる", "偽高値になる", "正確なまま", "凝固して上昇する"], {0, 1}),
            ("middle", "english", ["Up to 30 minutes", "Up to 90 minutes", "Up to 2 hours", "Up to 4 hours"], {1, 2}),
            ("middle", "japanese", ["90分まで", "2時間まで", "30分まで", "4時間まで"], {0, 1}),
            ("middle", "italian", ["7,25–7,35", "7,45–7,55", "7,35–7,45", "7,15–7,25"], {0, 2}),
            ("middle", "english", ["1,000 IU/mL", "5 IU/mL", "40 IU/mL", "200 IU/mL"], {2, 3}),
            ("middle", "english", ["About 10%", "About 3%", "Never", "About 1%"], None),
            ("odd", "english", ["No: a bubble", "No: the cap", "Yes: the pO2", "No: mixing"], {2}),
            ("odd", "english", ["By shaking", "By rolling", "By tapping", "By a magnet"], None),
            ("longest", "english", ["Short", "Longer one", "Longest of all", "Mid"], {2}),
        ]
        for rule, language, labels, kept in cases:
            with self.subTest(rule=rule, labels=labels):
                self.assertEqual(answer_cues.RULES[rule](language, labels), kept)

    def test_a_chain_narrows_step_by_step_and_skips_a_rule_that_would_leave_nothing(self):
        labels = ["Never: it may stay", "It may rise", "It falls", "It may fall"]
        hints = {name: rule("english", labels) for name, rule in answer_cues.RULES.items()}
        self.assertEqual(answer_cues.chain_score(hints, 3, ["hedged"]), 1 / 3)
        self.assertEqual(answer_cues.chain_score(hints, 3, ["hedged", "absolute"]), 1 / 2)
        self.assertEqual(answer_cues.chain_score(hints, 2, ["hedged", "absolute"]), 0.0)
        # "odd" would keep only answer 0, which the chain has already dropped: it is skipped.
        self.assertEqual(answer_cues.chain_score(hints, 3, ["hedged", "absolute", "odd"]), 1 / 2)


class Rounds(unittest.TestCase):
    def test_a_round_with_no_cue_stays_at_chance(self):
        rounds = [[question(["Site A", "Site B", "Site C", "Site D"], 3)] * 4]
        self.assertEqual(answer_cues.report("english", rounds, False), [])
        shares, best, _, _ = answer_cues.round_scores("english", rounds[0])
        self.assertEqual(set(shares.values()), {25.0})
        self.assertEqual(best, 25.0)

    def test_rules_that_win_separately_are_reported_alone_and_as_a_chain(self):
        hedged = question(["It may be venous", "It is arterial", "It clotted", "It is mixed"], 0)
        odd = question(["No: a bubble", "No: the cap", "Yes: the pO2", "No: mixing"], 2)
        plain = question(["Site A", "Site B", "Site C", "Site D"], 3)
        rounds = [[hedged, odd, plain, plain, plain, plain, plain, plain]]
        problems = answer_cues.report("english", rounds, False)
        # Each rule alone: one question won, seven at chance, (1 + 7 / 4) / 8 = 34.4 %.
        self.assertIn("english round 1: hedged scores 34.4 %", problems)
        self.assertIn("english round 1: odd scores 34.4 %", problems)
        # Chained, both questions are won: (2 + 6 / 4) / 8 = 43.8 %.
        self.assertTrue(any("chain" in p and "43.8 %" in p for p in problems), problems)

    def test_a_rule_that_misleads_pulls_its_score_below_chance(self):
        helps = question(["It may be venous", "It is arterial", "It clotted", "It is mixed"], 0)
        misleads = question(["It may have clotted", "It is venous", "It is arterial", "It is mixed"], 1)
        cases = [([helps, misleads], 50.0), ([helps, misleads, misleads], 100 / 3),
                 ([helps] + [misleads] * 3, 25.0), ([misleads], 0.0)]
        for questions, share in cases:
            with self.subTest(questions=len(questions)):
                shares, _, _, _ = answer_cues.round_scores("english", questions)
                self.assertAlmostEqual(shares["hedged"], share)


if __name__ == "__main__":
    unittest.main()
