#!/usr/bin/env python3
"""Reports the answer-length cues of the question banks, round by round.

A player who always picks the longest answer should score no better than chance, so
for each round this prints how often the right answer is strictly the longest label,
its largest length ratio over the longest wrong label, how often it is strictly the
shortest, and in which authored slot it sits. tests/content/content_test.cpp holds
the limits; this script only shows where a bank stands while it is being written.
tools/content/answer_cues.py scores the other cues a test-wise player uses.

Lengths are UTF-8 bytes, except for Japanese and Chinese, where a character carries
far more meaning per byte: there they are code points.

    tools/content/length_cues.py            # every bank
    tools/content/length_cues.py english -v # one bank, with the questions that stand out
"""
import json
import pathlib
import sys

BANKS = pathlib.Path(__file__).resolve().parents[2] / "resources/etc/config/questions/languages"
LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese", "spanish", "japanese", "chinese"]
CODE_POINT_LANGUAGES = {"japanese", "chinese"}


def length(language, text):
    return len(text) if language in CODE_POINT_LANGUAGES else len(text.encode("utf-8"))


def report(language, verbose):
    rounds = json.loads((BANKS / f"{language}.json").read_text(encoding="utf-8"))
    print(language)
    for r, questions in enumerate(rounds, 1):
        longest = shortest = 0
        worst = (0.0, 0)
        slots = [0, 0, 0, 0]
        notes = []
        for q, question in enumerate(questions, 1):
            answers = question["answers"]
            right = [i for i, a in enumerate(answers) if a["isCorrect"]]
            if len(right) != 1:
                notes.append(f"  question {q}: {len(right)} right answers")
                continue
            slots[right[0]] += 1
            mine = length(language, answers[right[0]]["label"])
            others = [length(language, a["label"]) for i, a in enumerate(answers) if i != right[0]]
            ratio = mine / max(max(others), 1)
            if mine > max(others):
                longest += 1
                notes.append(f"  question {q}: right answer longest, ratio {ratio:.2f}")
            if mine < min(others):
                shortest += 1
            worst = max(worst, (ratio, q))
        count = len(questions)
        share = lambda n: f"{n}/{count} ({100 * n / count:.0f} %)" if count else "0/0"
        print(f"  round {r}: {count} questions; right answer strictly longest {share(longest)}, "
              f"strictly shortest {share(shortest)}; max ratio {worst[0]:.2f} (question {worst[1]}); "
              f"slots 1-4: {' '.join(str(s) for s in slots)}")
        if verbose:
            for note in notes:
                print("  " + note)


def main(args):
    verbose = "-v" in args
    languages = [a for a in args if a != "-v"] or LANGUAGES
    for language in languages:
        report(language, verbose)


if __name__ == "__main__":
    main(sys.argv[1:])
