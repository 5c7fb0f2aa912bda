#!/usr/bin/env python3
"""Stamps the browser build's page with its build and writes its service worker.

    offline.py WEB_DIR SOURCE_DIR TRANSLATIONS SHELL_FILE... -- PACK...

WEB_DIR holds the built page (the module, the packs, the icons); SOURCE_DIR is
web/ of the sources, with index.html and sw.js, whose @BUILD@, @SHELL@ and
@PACKS@ this fills in, @UPRIGHT@ with the page's own text (the hint to turn a
phone upright) in every language of TRANSLATIONS, the app's table, and
@DEFERRED@ with the name of the module's second part when split.py split it
(NAME.deferred.wasm beside a shell file NAME.wasm; "" when it is whole). The
build is a hash of every file the page serves, so a new module or a new pack
is a new build and the same files the same build.
SHELL_FILE are the files the worker caches when it installs (with the
module's second part); PACK are the build's packs, of which a page caches the
ones its screen fetches.

Writes WEB_DIR/index.html and WEB_DIR/sw.js.
"""
import hashlib
import json
import os
import sys

UPRIGHT = "Turn your phone upright"


def build_of(web_dir, names, templates):
    h = hashlib.sha256()
    for path in [os.path.join(web_dir, n) for n in sorted(names)] + templates:
        h.update(os.path.basename(path).encode() + b"\0")
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
    return h.hexdigest()[:16]


def upright_texts(translations):
    with open(translations, encoding="utf-8") as f:
        entry = json.load(f)["lookup"][UPRIGHT]
    # Inside a script element: no "</" may close it early ("\/" is JSON's "/").
    return json.dumps({"english": UPRIGHT, **entry}, ensure_ascii=False).replace("</", "<\\/")


def stamp(template, out, values):
    with open(template, encoding="utf-8") as f:
        text = f.read()
    for key, value in values.items():
        if key not in text:
            sys.exit(f"offline.py: {template} has no {key}")
        text = text.replace(key, value)
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, out)  # a server never sends half a file


def main(argv):
    if len(argv) < 5 or "--" not in argv:
        sys.exit(__doc__)
    web_dir, source_dir, translations = argv[1], argv[2], argv[3]
    cut = argv.index("--")
    shell = argv[4:cut]
    packs = [os.path.basename(p) for p in argv[cut + 1:]]
    missing = [n for n in shell + packs if n != "index.html" and not os.path.isfile(os.path.join(web_dir, n))]
    if missing:
        sys.exit("offline.py: not in " + web_dir + ": " + ", ".join(missing))
    deferred = [n[:-len(".wasm")] + ".deferred.wasm" for n in shell if n.endswith(".wasm")]
    deferred = [n for n in deferred if os.path.isfile(os.path.join(web_dir, n))]
    shell += deferred
    page, worker = os.path.join(source_dir, "index.html"), os.path.join(source_dir, "sw.js")
    build = build_of(web_dir, [n for n in shell if n != "index.html"] + packs, [page, worker, translations])
    stamp(page, os.path.join(web_dir, "index.html"),
          {"@BUILD@": build, "@UPRIGHT@": upright_texts(translations), "@DEFERRED@": "".join(deferred[:1])})
    stamp(worker, os.path.join(web_dir, "sw.js"),
          {"@BUILD@": build, "@SHELL@": json.dumps(shell), "@PACKS@": json.dumps(packs)})
    print("build " + build)


if __name__ == "__main__":
    main(sys.argv)
