#!/usr/bin/python3
"""Checks the course sources: every page in every language, with the English
page's figures in the same order and as many images; every figure drawn and
every figure label translated into all nine languages; every figure text set
large enough to read on a phone, and in every language inside its figure and
clear of the other texts.

    course_sources_check.py --root REPO
"""
import argparse
import json
import os
import re
import sys

LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese",
             "spanish", "japanese", "chinese"]

# The smallest font size, in figure units (a figure is 288 wide on a phone's
# column): labels need 11 to be read; the printed strip's lines and its
# subscripts, set like the analyser's printout, need 9.
SMALLEST_LABEL = 11
SMALLEST_ON_STRIP = {"analyser_strip": 9}
# Ink this close to the figure's left or right edge looks cut off (the page
# leaves a gap under a figure, so a descender may come closer to its bottom);
# texts side by side need about a space between them to read as two, lines
# above one another less.
SIDE_GAP, LINE_GAP = 3.0, 1.0


def figure_problems(name, template, labels, fill_labels):
    import figure_text
    import typeset
    problems = []
    smallest = SMALLEST_ON_STRIP.get(name, SMALLEST_LABEL)
    for words, size in figure_text.font_sizes(template):
        if size < smallest:
            problems.append("figure %s: text %r is set in %g, below %g" % (name, words, size, smallest))
    for lang in LANGUAGES:
        svg = fill_labels(template, labels, lang, typeset.family_of(lang), name)
        (width, height), boxes = figure_text.ink_boxes(svg)
        for words, (x0, y0, x1, y1) in boxes:
            if x0 < SIDE_GAP or x1 > width - SIDE_GAP or y0 < LINE_GAP or y1 > height - LINE_GAP:
                problems.append("figure %s in %s: %r (%.1f %.1f to %.1f %.1f) leaves the figure's "
                                "%g x %g" % (name, lang, words, x0, y0, x1, y1, width, height))
        for i, (words, a) in enumerate(boxes):
            for other, b in boxes[i + 1:]:
                if _run_together(a, b):
                    problems.append("figure %s in %s: %r runs into %r" % (name, lang, words, other))
    return problems


def _run_together(a, b):
    return (a[0] < b[2] + SIDE_GAP and b[0] < a[2] + SIDE_GAP and
            a[1] < b[3] + LINE_GAP and b[1] < a[3] + LINE_GAP)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    args = ap.parse_args()
    sys.path.insert(0, os.path.join(args.root, "tools", "course"))
    import build_pages
    import pagesource

    course = os.path.join(args.root, "course")
    figures = os.path.join(args.root, "art", "course", "figures")
    with open(os.path.join(course, "pages.json"), encoding="utf-8") as f:
        pages = json.load(f)
    with open(os.path.join(args.root, "art", "course", "labels.json"), encoding="utf-8") as f:
        labels = json.load(f)
    problems = []
    used_labels = set()
    templates = {}
    for name in sorted(os.listdir(figures)):
        with open(os.path.join(figures, name), encoding="utf-8") as f:
            templates[name[:-4]] = f.read()
        used_labels |= set(re.findall(r"\{\{label:([A-Za-z0-9_.-]+)\}\}", templates[name[:-4]]))
    for key in sorted(used_labels):
        missing = [l for l in LANGUAGES if not labels.get(key, {}).get(l)]
        if missing:
            problems.append("label %s has no text in %s" % (key, ", ".join(missing)))
    if not problems:
        for name, template in templates.items():
            problems += figure_problems(name, template, labels, build_pages.fill_labels)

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
