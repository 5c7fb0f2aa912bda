#!/usr/bin/env python3
"""Screenshots of the app as a user meets it, on the three device classes and
in several languages, made by the built app's headless mode.

    tools/screenshots.py [--app build/oxyra] [--out shots] [--languages english,german,japanese]

For each device class (iphone 640x960, iphone5 640x1136, ipad 768x1024) and
language it writes, into OUT/<device>-<language>/:
  menu.png          the main menu
  question.png      the first question of a game (seed 7)
  time-up.png       the same question as its time runs out
  intro-1..3.png    the three mini-games' intros, opened from the practice menu
  course-page.png   the course page "Sample Collection", read from the built course
The certificate on every device class and language is drawn by its test:
    OXYRA_SHOT_DIR=OUT build/tests/oxyra_tests --gtest_filter='CertificateScene.NothingOverlapsOnScreen'
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEVICES = {"iphone": ("iPhone", "640x960"), "iphone5": ("iPhone", "640x1136"), "ipad": ("iPad", "768x1024")}


def texts(language):
    table = json.loads((ROOT / "resources/etc/config/translations.json").read_text())["lookup"]
    return lambda key: key if language == "english" else table.get(key, {}).get(language, key)


def run(app, folder, language, device, name, script, files=None):
    """Runs one script in a fresh documents folder set to `language`, holding
    `files` too (saved files by name)."""
    docs = folder / ("docs-" + name)
    shutil.rmtree(docs, ignore_errors=True)
    docs.mkdir(parents=True)
    (docs / "terms.json").write_text('{"viewed": true}')
    (docs / "settings.json").write_text(json.dumps({"language": language}))
    for file, text in (files or {}).items():
        (docs / file).write_text(text)
    model, pixels = DEVICES[device]
    cmd = [str(app), "--headless", "--script", "-", "--documents", str(docs), "--temp", str(folder / "tmp"),
           "--seed", "7", "--device-model", model, "--pixels", pixels]
    result = subprocess.run(cmd, input=script, text=True, capture_output=True, cwd=folder)
    shutil.rmtree(docs, ignore_errors=True)
    if result.returncode != 0:
        sys.exit(f"{device} {language} {name}: {result.stdout}{result.stderr}")


UNLOCKED = {"unlockedMinigames.json": '{"game_1": true, "game_2": true, "game_3": true}'}


def shots(app, out, device, language):
    L = texts(language)
    folder = out / f"{device}-{language}"
    folder.mkdir(parents=True, exist_ok=True)
    run(app, folder, language, device, "quiz",
        f'wait 1500\nscreenshot "menu.png"\ntap "{L("Play")}"\nwait 3500\nscreenshot "question.png"\n'
        'wait 29100\nscreenshot "time-up.png"\n')
    for i, game in enumerate(["Sample Taking", "Sample Mixing", "Hospital Maze!"], start=1):
        run(app, folder, language, device, f"intro-{i}",
            f'wait 1500\ntap "{L("Practice")}"\nwait 700\ntap "{L(game)}"\nwait 2500\n'
            f'screenshot "intro-{i}.png"\n', UNLOCKED)
    run(app, folder, language, device, "course",
        f'wait 1500\ntap "{L("Course Material")}"\nwait 700\ntap "{L("Sample Collection")}"\nwait 1500\n'
        'screenshot "course-page.png"\n')
    shutil.rmtree(folder / "tmp", ignore_errors=True)
    print(folder)


def cli(shots, doc):
    """The command line both screenshot tools share: every device class in
    every language asked for, each made by `shots`."""
    parser = argparse.ArgumentParser(description=doc.split("\n")[0])
    parser.add_argument("--app", default=str(ROOT / "build/oxyra"))
    parser.add_argument("--out", default="shots")
    parser.add_argument("--languages", default="english,german,japanese")
    args = parser.parse_args()
    out = pathlib.Path(args.out).resolve()
    for device in DEVICES:
        for language in args.languages.split(","):
            shots(pathlib.Path(args.app).resolve(), out, device, language)


if __name__ == "__main__":
    cli(shots, __doc__)
