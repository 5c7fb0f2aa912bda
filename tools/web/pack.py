#!/usr/bin/env python3
"""Packs files of the app's resource tree for the browser build.

A pack is one file, fetched in one request and unpacked by the page into the
module's in-memory file system:

    4 bytes   length N of the index, little-endian
    N bytes   the index, UTF-8 JSON: [[path, size], ...] in the order of the data
    ...       the files' bytes, one after another

Usage:
    pack.py menu   OUT.pack RESOURCES FONTS_DIR LEVEL CLASS
                                                    what the first screen opens (the files
                                                    first_screen.txt names: its texts and
                                                    pictures), the Latin fonts cut to the
                                                    app's texts (FONTS_DIR/first/) and the
                                                    translation table cut to English
    pack.py core   OUT.pack RESOURCES FONTS_DIR     etc/ and generated/ of the resources (the
                                                    course catalogues) but the menu's, and
                                                    the whole Latin fonts from FONTS_DIR
    pack.py cjk    OUT.pack FONTS_DIR               the CJK faces of FONTS_DIR (fonts/)
    pack.py font   OUT.pack NOTO_DIR STEM           STEM-Regular.ttf and STEM-Bold.ttf of NOTO_DIR,
                                                    whole (fonts/): a script's fallback face, which
                                                    the app fetches when a text needs it
    pack.py images OUT.pack RESOURCES LEVEL CLASS   images/ as the canvas picks them at LEVEL
                                                    (1, 2 or 4: plain, @2x, @4x files) for the
                                                    layout CLASS (iphone, iphone5, ipad), but
                                                    no picture with words of one language
                                                    and none of the menu's
    pack.py words  OUT.pack RESOURCES LEVEL CLASS   those pictures with words, all languages

The page fetches the menu's pack (and core when a language other than English
is saved, cjk when the saved language needs it) before the app starts. A first
start is in English, and an English text looks up only the entries that have
an English text of their own (ROUND_X): the menu's table has only those, a
twentieth of the whole, which core brings and the app then reads again; then, while the first screen is up, core and images,
which every other screen needs, and after them words and cjk. The whole fonts
of core take the place of the cut ones.

At level 4 the canvas takes name@4x.png, else name@2x.png, else name.png; at
level 2 name@2x.png, else name.png; at level 1 name.png. A pack of a level holds
exactly the file the canvas would open for each picture, under its own name.
"""
import fnmatch
import json
import os
import re
import struct
import sys

VARIANT = re.compile(r"@(2|4)x(\.[^./]+)$")
CLASSES = {"iphone", "iphone5", "ipad"}
LANGUAGES = {"english", "german", "french", "dutch", "italian", "portuguese", "spanish", "japanese",
             "chinese"}
CJK_FONT = re.compile(r"^Noto")
FIRST_SCREEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "first_screen.txt")


def first_screen_patterns():
    with open(FIRST_SCREEN, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def on_first_screen(path, patterns):
    """Whether the first screen opens this file (a picture at any density)."""
    plain = VARIANT.sub(r"\2", path)
    return any(fnmatch.fnmatchcase(plain, p) for p in patterns)


def walk(root, below):
    """Relative paths of the regular files under root/below (links followed)."""
    out = []
    for folder, _dirs, names in os.walk(os.path.join(root, below), followlinks=True):
        for name in names:
            full = os.path.join(folder, name)
            if os.path.isfile(full):
                out.append(os.path.relpath(full, root))
    return sorted(out)


def picked(paths, level):
    """The file the canvas opens for each picture at this level."""
    present = set(paths)
    plain = sorted(p for p in paths if p.endswith(".png") and not VARIANT.search(p))
    chosen = []
    for p in plain:
        stem, ext = p[: -len(".png")], ".png"
        order = {4: ["@4x", "@2x", ""], 2: ["@2x", ""], 1: [""]}[level]
        for suffix in order:
            if stem + suffix + ext in present:
                chosen.append(stem + suffix + ext)
                break
    others = [p for p in paths if not p.endswith(".png")]
    return chosen + others


TEXTS = "etc/config/translations.json"


def english_texts(res):
    """The translation table with only what an English text looks up."""
    with open(os.path.join(res, TEXTS), encoding="utf-8") as f:
        table = json.load(f)
    lookup = {key: {"english": entry["english"]} for key, entry in table["lookup"].items() if "english" in entry}
    return json.dumps({"lookup": lookup}, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def write_pack(out, entries):
    """entries: (path in the pack, file on disk or the bytes themselves)."""
    index = []
    blobs = []
    for inside, disk in entries:
        if isinstance(disk, bytes):
            data = disk
        else:
            with open(disk, "rb") as f:
                data = f.read()
        index.append([inside, len(data)])
        blobs.append(data)
    head = json.dumps(index, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(struct.pack("<I", len(head)))
        f.write(head)
        for b in blobs:
            f.write(b)
    os.replace(tmp, out)
    return sum(len(b) for b in blobs), len(index)


# The folders of layout classes each class draws from: the tall phone also
# takes the phone's pictures where it has none of its own (the header bar).
USES = {"iphone": {"iphone"}, "iphone5": {"iphone5", "iphone"}, "ipad": {"ipad"}}


def for_class(paths, cls):
    """Leaves out the folders of the layout classes this class never draws from."""
    others = CLASSES - USES[cls]
    return [p for p in paths if not set(p.split("/")) & others]


def has_words(path):
    return bool(set(path.split("/")) & LANGUAGES)


def fonts_in(folder):
    return [n for n in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, n)) and not n.startswith(".") and n != "stamp"]


def pictures(res, level, cls):
    if level not in (1, 2, 4) or cls not in CLASSES:
        sys.exit("LEVEL is 1, 2 or 4; CLASS iphone, iphone5 or ipad")
    return for_class(picked(walk(res, "images"), level), cls)


def main(argv):
    kind = argv[1] if len(argv) > 1 else ""
    shapes = {"menu": 7, "core": 5, "cjk": 4, "font": 5, "images": 6, "words": 6}
    if kind not in shapes or len(argv) != shapes[kind]:
        sys.exit(__doc__)
    out = argv[2]
    first = first_screen_patterns()
    if kind == "menu":
        res, fonts, level, cls = argv[3], argv[4], int(argv[5]), argv[6]
        data = walk(res, "etc") + walk(res, "generated") + pictures(res, level, cls)
        entries = [(p, os.path.join(res, p)) for p in data if on_first_screen(p, first)]
        cut = os.path.join(fonts, "first")
        entries += [("fonts/" + n, os.path.join(cut, n)) for n in fonts_in(cut)]
        entries.append((TEXTS, english_texts(res)))
    elif kind == "core":
        res, fonts = argv[3], argv[4]
        entries = [(p, os.path.join(res, p)) for p in walk(res, "etc") + walk(res, "generated")
                   if not on_first_screen(p, first)]
        entries += [("fonts/" + n, os.path.join(fonts, n)) for n in fonts_in(fonts) if not CJK_FONT.match(n)]
    elif kind == "cjk":
        fonts = argv[3]
        entries = [("fonts/" + n, os.path.join(fonts, n)) for n in fonts_in(fonts) if CJK_FONT.match(n)]
    elif kind == "font":
        noto, stem = argv[3], argv[4]
        names = [stem + w for w in ("-Regular.ttf", "-Bold.ttf")]
        entries = [("fonts/" + n, os.path.join(noto, n)) for n in names if os.path.exists(os.path.join(noto, n))]
        if not entries:
            sys.exit(f"no {stem} face in {noto}")
    else:
        res, level, cls = argv[3], int(argv[4]), argv[5]
        chosen = [p for p in pictures(res, level, cls)
                  if has_words(p) == (kind == "words") and not on_first_screen(p, first)]
        entries = [(p, os.path.join(res, p)) for p in chosen]
    size, count = write_pack(out, entries)
    print(f"{os.path.basename(out)}: {count} files, {size / 1e6:.1f} MB")


if __name__ == "__main__":
    main(sys.argv)
