#!/usr/bin/env python3
"""Screenshots of the learning features, on the three device classes and in
several languages, made by the built app's headless mode.

    tools/learning_shots.py [--app build/oxyra] [--out shots] [--languages english,german,japanese]

For each device class and language it writes, into OUT/<device>-<language>/:
  review.png        the review of round 1's missed questions (seed 7, the top-left card each time)
  progress-1.png, progress-12.png, progress-500.png    the Progress view with 1, 12 and 500 games
  weak-topic.png    the first question of "Weak Topics" after the twelve games
"""
import datetime
import json
import pathlib
import random
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from screenshots import cli, run, texts  # noqa: E402

TOPICS = ["site", "devices", "air_mixing", "transport", "patient", "analysis"]


def history(games):
    """`games` finished games, a day apart from 1 March 2024, slowly improving."""
    if games == 12:
        return json.loads((ROOT / "tests/scripts/fixtures/history_12.json").read_text())
    rng = random.Random(games)
    start = datetime.datetime(2024, 3, 1, 9, 0)
    out = []
    for i in range(games):
        level = min(0.95, 0.4 + 0.5 * i / max(1, games - 1))
        topics = {}
        for t in TOPICS:
            asked = rng.randint(2, 6)
            topics[t] = {"asked": asked, "right": sum(rng.random() < level for _ in range(asked))}
        score = round(100 * sum(c["right"] for c in topics.values()) / sum(c["asked"] for c in topics.values()))
        out.append({"date": (start + datetime.timedelta(hours=17 * i)).strftime("%Y-%m-%dT%H:%M:%S"),
                    "score": score, "time": "05:%02d" % rng.randint(0, 59), "stars": rng.randint(0, 12) / 2,
                    "topics": topics})
    return out


def saved(games):
    """The saved files of a player with `games` finished games."""
    if not games:
        return {}
    return {"history.json": json.dumps(history(games)),
            "scores.json": '[{"score": 86, "time": "05:12", "stars": 6}]'}


def shots(app, out, device, language):
    L = texts(language)
    folder = out / f"{device}-{language}"
    folder.mkdir(parents=True, exist_ok=True)
    answer = f'tap 82 250\nwait 1300\ntap "{L("Okay")}"\nwait 1300\n'
    minigame = (f'tap "{L("Start")}"\nwait 700\ndrag 175 204 175 167 200\nwait 1300\ntap "{L("Okay")}"\n'
                f'wait 1500\ntilt 45\ntap "{L("Start")}"\nwait 300\ntap 160 314\nwait 5800\ntap "{L("Okay")}"\n'
                f'wait 900\ntilt 0\ntap "{L("Start")}"\nwait 300\ntap 40 150\nwait 6300\ntap "{L("Okay")}"\n'
                'wait 1200\n')
    run(app, folder, language, device, "review",
        f'wait 1500\ntap "{L("Play")}"\nwait 2600\n' + answer * 5 + 'wait 1700\n' + minigame +
        f'tap "{L("Review Answers")}"\nwait 700\nscreenshot "review.png"\n')
    for games in (1, 12, 500):
        run(app, folder, language, device, f"progress-{games}",
            f'wait 1500\ntap "{L("Scoreboard")}"\nwait 700\ntap "{L("Progress")}"\nwait 700\n'
            f'screenshot "progress-{games}.png"\n', saved(games))
    run(app, folder, language, device, "weak",
        f'wait 1500\ntap "{L("Practice")}"\nwait 700\ntap "{L("Weak Topics")}"\nwait 700\n'
        'screenshot "weak-topic.png"\n', saved(12))
    shutil.rmtree(folder / "tmp", ignore_errors=True)
    print(folder)


if __name__ == "__main__":
    cli(shots, __doc__)
