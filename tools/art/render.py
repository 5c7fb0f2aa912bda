#!/usr/bin/env python3
"""Build step: renders one manifest output at every scale.

  render.py --args ARGS.json --art ART_DIR --images IMAGES_DIR --svg SVG_DIR

ARGS.json is written by plan.py. The filled SVG goes to SVG_DIR (handy when a
picture looks wrong), the PNGs to IMAGES_DIR as name.png, name@2x.png, ...
"""
import argparse
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
import artlib  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--args", required=True)
    ap.add_argument("--art", required=True)
    ap.add_argument("--images", required=True)
    ap.add_argument("--svg", required=True)
    a = ap.parse_args()
    entry = artlib.load_json(a.args)
    picture = {k: entry[k] for k in ("source", "words", "maze", "vars") if k in entry}
    output = artlib.Output(picture, entry)
    try:
        artlib.render_output(output, a.art, a.images, a.svg, entry["scales"])
    except Exception as e:
        print(f"{output.path}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
