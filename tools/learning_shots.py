#!/usr/bin/env python3
"""Screenshots of the learning features, on the three device classes and in
several languages, made by the built app's headless mode.

    tools/learning_shots.py [--app build/oxyra] [--out shots] [--languages english,german,japanese]

For each device class and language it writes, into OUT/<device>-<language>/:
  review.png        the review of round 1's missed questions (seed 7, the top-left card each time)
  progress-1.png, progress-12.png, progress-500.png    the Progress view with 1, 12 and 500 games
  weak-topic.png    the first question of "Weak Topics" after the twelve games
"""
import argparse
import datetime
import json
import pathlib
import random
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from screenshots import DEVICES, texts  # noqa: E402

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


def run(app, folder, language, device, name, script, games=0):
    docs = folder / ("docs-" + name)
    shutil.rmtree(docs, ignore_errors=True)
    docs.mkdir(parents=True)
    (docs / "terms.json").write_text('{"viewed": true}')
    (docs / "settings.json").write_text(json.dumps({"language": language}))
    if games:
        (docs / "history.json").write_text(json.dumps(history(games)))
        (docs / "scores.json").write_text('[{"score": 86, "time": "05:12", "stars": 6}]')
    model, pixels = DEVICES[device]
    cmd = [str(app), "--headless", "--script", "-", "--documents", str(docs), "--temp", str(folder / "tmp"),
           "--seed", "7", "--device-model", model, "--pixels", pixels]
    result = subprocess.run(cmd, input=script, text=True, capture_output=True, cwd=folder)
    shutil.rmtree(docs, ignore_errors=True)
    if result.returncode != 0:
        sys.exit(f"{device} {language} {name}: {result.stdout}{result.stderr}")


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
            f'screenshot "progress-{games}.png"\n', games)
    run(app, folder, language, device, "weak",
        f'wait 1500\ntap "{L("Practice")}"\nwait 700\ntap "{L("Weak Topics")}"\nwait 700\n'
        'screenshot "weak-topic.png"\n', 12)
    shutil.rmtree(folder / "tmp", ignore_errors=True)
    print(folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", default=str(ROOT / "build/oxyra"))
    parser.add_argument("--out", default="shots")
    parser.add_argument("--languages", default="english,german,japanese")
    args = parser.parse_args()
    out = pathlib.Path(args.out).resolve()
    for device in DEVICES:
        for language in args.languages.split(","):
            shots(pathlib.Path(args.app).resolve(), out, device, language)


if __name__ == "__main__":
    main()
