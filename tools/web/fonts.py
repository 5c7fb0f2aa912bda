#!/usr/bin/env python3
"""The fonts the browser build carries, written into OUT_DIR under the names
the app's font catalog looks for in <resources>/fonts/.

    fonts.py OUT_DIR TEXTS_DIR

DejaVu Sans (regular and bold) whole: names typed into the app may use any
Latin, Greek or Cyrillic letter. The Noto Sans CJK faces (Japanese and Simplified
Chinese, regular and bold) cut down to the characters the app's own texts use
(every string in the JSON files under TEXTS_DIR), which keeps them small.

In OUT_DIR/first/ the DejaVu faces again, cut to the characters of the app's
interface texts (config/translations.json under TEXTS_DIR): a twentieth of
their size, for the first screen, until the whole ones have come.
"""
import json
import os
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu"
NOTO = "/usr/share/fonts/opentype/noto"
# (collection, face of the collection, the file name the catalog wants)
CJK = [
    ("NotoSansCJK-Regular.ttc", 0, "NotoSansJP-Regular.otf"),
    ("NotoSansCJK-Bold.ttc", 0, "NotoSansJP-Bold.otf"),
    ("NotoSansCJK-Regular.ttc", 2, "NotoSansSC-Regular.otf"),
    ("NotoSansCJK-Bold.ttc", 2, "NotoSansSC-Bold.otf"),
]


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def used_characters(texts_dir, only=None):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for folder, _dirs, names in os.walk(texts_dir, followlinks=True):
        for name in names:
            if name.endswith(".json") and (only is None or name == only):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    for s in strings(json.load(f)):
                        chars.update(s)
    # Punctuation an input method gives for names and dates.
    chars.update("。、・ー「」（）：？！　０１２３４５６７８９")
    return "".join(sorted(c for c in chars if ord(c) >= 0x20))


def cut(font, out, text):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    font.save(out)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    out, texts = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        shutil.copyfile(os.path.join(DEJAVU, name), os.path.join(out, name))
    text = used_characters(texts)
    for collection, face, name in CJK:
        cut(TTCollection(os.path.join(NOTO, collection)).fonts[face], os.path.join(out, name), text)
    first = os.path.join(out, "first")
    os.makedirs(first, exist_ok=True)
    interface = used_characters(texts, "translations.json")
    for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        cut(TTFont(os.path.join(DEJAVU, name)), os.path.join(first, name), interface)
    for name in sorted(os.listdir(out)) + ["first/" + n for n in sorted(os.listdir(first))]:
        if os.path.isdir(os.path.join(out, name)):
            continue
        print(f"{name}: {os.path.getsize(os.path.join(out, name)) / 1e3:.0f} kB")


if __name__ == "__main__":
    main(sys.argv)
