#!/usr/bin/env python3
"""Packs files of the app's resource tree for the browser build.

A pack is one file, fetched in one request and unpacked by the page into the
module's in-memory file system:

    4 bytes   length N of the index, little-endian
    N bytes   the index, UTF-8 JSON: [[path, size], ...] in the order of the data
    ...       the files' bytes, one after another

Usage:
    pack.py core   OUT.pack RESOURCES FONTS_DIR     etc/ of the resources, fonts/ from FONTS_DIR
    pack.py images OUT.pack RESOURCES LEVEL         images/ as the canvas picks them at LEVEL
                                                    (1, 2 or 4: plain, @2x, @4x files)

At level 4 the canvas takes name@4x.png, else name@2x.png, else name.png; at
level 2 name@2x.png, else name.png; at level 1 name.png. A pack of a level holds
exactly the file the canvas would open for each picture, under its own name.
"""
import json
import os
import re
import struct
import sys

VARIANT = re.compile(r"@(2|4)x(\.[^./]+)$")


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


def write_pack(out, entries):
    """entries: (path in the pack, file on disk)."""
    index = []
    blobs = []
    for inside, disk in entries:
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


def main(argv):
    if len(argv) != 5 or argv[1] not in ("core", "images"):
        sys.exit(__doc__)
    kind, out, res = argv[1], argv[2], argv[3]
    if kind == "core":
        fonts = argv[4]
        entries = [(p, os.path.join(res, p)) for p in walk(res, "etc")]
        entries += [("fonts/" + n, os.path.join(fonts, n)) for n in sorted(os.listdir(fonts))]
    else:
        level = int(argv[4])
        if level not in (1, 2, 4):
            sys.exit("LEVEL is 1, 2 or 4")
        entries = [(p, os.path.join(res, p)) for p in picked(walk(res, "images"), level)]
    size, count = write_pack(out, entries)
    print(f"{os.path.basename(out)}: {count} files, {size / 1e6:.1f} MB")


if __name__ == "__main__":
    main(sys.argv)
