#!/usr/bin/python3
"""Contact sheets of built course pages, to look at many pages at once.

    contact_sheet.py --tree SERVED --out DIR [--lang L ...] [--folder iphone|ipad]
                     [--only NAME-PART ...] [--width 160] [--per-sheet 10]

Each page image (the "@2x" file of the folder) is scaled to --width pixels
and laid out in columns, its file name underneath; the images of one page
stand in consecutive columns. Sheets are written as DIR/<folder>-<lang>-N.png
(or DIR/<folder>-<part>-N.png across languages when --only is given).
"""
import argparse
import json
import os
import sys

from PIL import Image, ImageDraw

LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese",
             "spanish", "japanese", "chinese"]


def pages(tree, folder, lang, only):
    base = os.path.join(tree, "apps", "oxyra", "course-material", folder, lang)
    found = []
    for dirpath, _, files in os.walk(base):
        for f in files:
            if f.endswith("@2x.png"):
                rel = os.path.relpath(os.path.join(dirpath, f), base)
                if not only or any(o in rel for o in only):
                    found.append(rel)
    return base, sorted(found, key=_catalogue_order)


def _catalogue_order(rel):
    # The menus' order, as pages.json lists the files.
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "course", "pages.json"), encoding="utf-8") as f:
        pages = json.load(f)
    files = [p for menu in ("mainMenu", "bloodGas") for e in pages[menu] for p in e.get("files", [])]
    plain = rel.replace("@2x.png", ".png")
    return (files.index(plain) if plain in files else len(files), rel)


def sheet(items, width, out):
    scaled = []
    for label, path in items:
        with Image.open(path) as im:
            im = im.convert("RGB")
            h = max(1, round(im.height * width / im.width))
            scaled.append((label, im.resize((width, h), Image.LANCZOS)))
    gap, caption = 8, 14
    height = max(im.height for _, im in scaled) + caption + 2 * gap
    canvas = Image.new("RGB", (len(scaled) * (width + gap) + gap, height), (90, 90, 90))
    draw = ImageDraw.Draw(canvas)
    for i, (label, im) in enumerate(scaled):
        x = gap + i * (width + gap)
        canvas.paste(im, (x, gap))
        draw.text((x, height - caption - 2), label[:26], fill=(255, 255, 255))
    canvas.save(out)
    print(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tree", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--lang", action="append", choices=LANGUAGES)
    ap.add_argument("--folder", default="iphone", choices=["iphone", "ipad"])
    ap.add_argument("--only", action="append")
    ap.add_argument("--width", type=int, default=160)
    ap.add_argument("--per-sheet", type=int, default=10)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    langs = args.lang or (LANGUAGES if args.only else ["english"])
    groups = {}
    for lang in langs:
        base, found = pages(args.tree, args.folder, lang, args.only)
        for rel in found:
            key = ("-".join(args.only) if args.only else lang)
            groups.setdefault(key, []).append(("%s %s" % (lang[:2], os.path.basename(rel)[:-7]),
                                                os.path.join(base, rel)))
    if not groups:
        print("contact sheet: no pages found under " + args.tree, file=sys.stderr)
        return 1
    for key, items in groups.items():
        for n in range(0, len(items), args.per_sheet):
            sheet(items[n:n + args.per_sheet], args.width,
                  os.path.join(args.out, "%s-%s-%d.png" % (args.folder, key, n // args.per_sheet + 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
