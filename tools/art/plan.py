#!/usr/bin/env python3
"""Configure-time step of the picture build.

Reads art/manifest.json, checks it against the sources, and writes
  OUT/plan.cmake         one oxyra_art_output(...) call per output path
  OUT/args/<path>.json   what render.py needs to make that output
An args file is rewritten only when its content changes, so the build
re-renders exactly the outputs whose source, inputs or entry changed.
"""
import argparse
import json
import os
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
import artlib  # noqa: E402


def check(manifest):
    problems = []
    art = manifest.art_dir
    used = set()
    for o in manifest.outputs:
        used.add(o.source)
        for f in o.inputs(art):
            if not os.path.isfile(f):
                problems.append(f"{o.path}: missing input {os.path.relpath(f, art)}")
        if not o.path.startswith("images/") or not o.path.endswith(".png"):
            problems.append(f"{o.path}: not an images/...png path")
        unknown = set(o.sizes) - set(manifest.devices)
        if unknown:
            problems.append(f"{o.path}: unknown device classes {sorted(unknown)}")
        if ("words" in o.picture) != (o.language is not None):
            problems.append(f"{o.path}: a words picture needs a language, and only it")
        if o.language is not None and o.language not in manifest.languages:
            problems.append(f"{o.path}: unknown language {o.language}")
    for root, _, files in os.walk(os.path.join(art, "images")):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), art)
            if name.endswith(".svg") and rel not in used:
                problems.append(f"{rel}: source not used by any output")
    # a plain source must have the aspect of its outputs, or rsvg would letterbox it
    for o in manifest.outputs:
        path = os.path.join(art, o.source)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if "{{" in text:
            continue
        try:
            box = ET.fromstring(text).get("viewBox")
        except ET.ParseError as e:
            problems.append(f"{o.source}: {e}")
            continue
        if not box:
            problems.append(f"{o.source}: plain source without a viewBox")
            continue
        _, _, vw, vh = (float(v) for v in box.replace(",", " ").split())
        if abs(vw / vh - o.width / o.height) > 0.01 * (o.width / o.height):
            problems.append(f"{o.source}: viewBox {vw:g}x{vh:g} does not fit {o.path} at {o.width}x{o.height}")
    return problems


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def cmake_quote(s):
    return '"' + s.replace("\\", "/").replace('"', '\\"') + '"'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--art", default=artlib.DEFAULT_ART)
    ap.add_argument("--out", required=True)
    ap.add_argument("--check-only", action="store_true")
    args = ap.parse_args()

    manifest = artlib.Manifest(args.art)
    problems = check(manifest)
    if problems:
        print("art manifest problems:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    if args.check_only:
        print(f"{len(manifest.outputs)} outputs from {len({o.source for o in manifest.outputs})} sources: ok")
        return 0

    lines = []
    for o in manifest.outputs:
        entry = {
            "path": o.path,
            "source": o.source,
            "size": {d: list(s) for d, s in o.sizes.items()},
            "scales": manifest.scales,
        }
        for key in ("words", "maze", "vars"):
            if key in o.picture:
                entry[key] = o.picture[key]
        if o.language:
            entry["language"] = o.language
        args_file = os.path.join(args.out, "args", os.path.splitext(o.path)[0] + ".json")
        write_if_changed(args_file, json.dumps(entry, indent=1, sort_keys=True) + "\n")
        variants = " ".join(cmake_quote(o.image_file(s)) for s in manifest.scales)
        deps = " ".join(cmake_quote(f) for f in o.inputs(manifest.art_dir))
        lines.append(f"oxyra_art_output({cmake_quote(args_file)} OUTPUTS {variants} DEPENDS {deps})")
    write_if_changed(os.path.join(args.out, "plan.cmake"),
                     "# Written by tools/art/plan.py from art/manifest.json.\n" + "\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
