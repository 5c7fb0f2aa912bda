#!/usr/bin/python3
"""Checks the course sources: every page in every language, with the English
page's figures in the same order and as many images; every figure drawn and
every figure label translated into all nine languages.

    course_sources_check.py --root REPO
"""
import argparse
import json
import os
import re
import sys

LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese",
             "spanish", "japanese", "chinese"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    args = ap.parse_args()
    sys.path.insert(0, os.path.join(args.root, "tools", "course"))
    import pagesource

    course = os.path.join(args.root, "course")
    figures = os.path.join(args.root, "art", "course", "figures")
    with open(os.path.join(course, "pages.json"), encoding="utf-8") as f:
        pages = json.load(f)
    with open(os.path.join(args.root, "art", "course", "labels.json"), encoding="utf-8") as f:
        labels = json.load(f)
    problems = []
    used_labels = set()
    for name in sorted(os.listdir(figures)):
        with open(os.path.join(figures, name), encoding="utf-8") as f:
            used_labels |= set(re.findall(r"\{\{label:([A-Za-z0-9_.-]+)\}\}", f.read()))
    for key in sorted(used_labels):
        missing = [l for l in LANGUAGES if not labels.get(key, {}).get(l)]
        if missing:
            problems.append("label %s has no text in %s" % (key, ", ".join(missing)))

    entries = [e for menu in ("mainMenu", "bloodGas") for e in pages[menu] if "source" in e]
    for entry in entries:
        shape = None
        for lang in LANGUAGES:
            path = os.path.join(course, "pages", lang, entry["source"])
            where = "%s/%s" % (lang, entry["source"])
            if not os.path.isfile(path):
                problems.append("%s is missing" % where)
                continue
            with open(path, encoding="utf-8") as f:
                try:
                    parts = pagesource.parse(f.read())
                except pagesource.SourceError as e:
                    problems.append("%s: %s" % (where, e))
                    continue
            figs = [b.figure for part in parts for b in part if b.kind == "figure"]
            for fig in figs:
                if not os.path.isfile(os.path.join(figures, fig + ".svg")):
                    problems.append("%s: no figure %s" % (where, fig))
            if not parts[0] or parts[0][0].kind != "title":
                problems.append("%s does not start with its title" % where)
            if shape is None:
                shape = (len(parts), figs)
            elif (len(parts), figs) != shape:
                problems.append("%s has %d images and figures %s; English has %d and %s"
                                % (where, len(parts), figs, shape[0], shape[1]))
    for p in problems:
        print("course sources: " + p, file=sys.stderr)
    print("course sources: %d pages in %d languages checked, %d problems"
          % (len(entries), len(LANGUAGES), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
