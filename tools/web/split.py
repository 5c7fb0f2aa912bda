#!/usr/bin/env python3
"""Splits the page's module in two: what the page runs as it starts, and the rest.

    split.py WEB_DIR SOURCE_DIR TRANSLATIONS NAME

The link (emscripten's SPLIT_MODULE) left WEB_DIR/NAME.wasm instrumented to
record which functions run, and the whole module beside it as NAME.wasm.orig.
This opens the page in Chromium (start_profile.cjs, with SOURCE_DIR's
index.html stamped by offline.py's rules) and records what its starts run,
then `wasm-split` writes NAME.wasm with those functions only and
NAME.deferred.wasm with the rest, which the page fetches while the main menu
is up. A function of the rest called before it came is fetched there and
then, so a start the profile did not see is slower, never broken.

Needs Chromium (OXYRA_CHROMIUM, else /usr/bin/chromium), node with
puppeteer-core (tools/web/setup-web.sh) and wasm-split; cmake/Web.cmake links
the module whole when one is missing. The module is linked with its function
names (--profiling-funcs) so that NAME.placeholders, written beside WEB_DIR,
names the function each placeholder stands for; the two parts written here
carry no names.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from compress import compress  # noqa: E402
from offline import stamp, upright_texts  # noqa: E402

# The features of the module emscripten links (wasm exceptions); wasm-split
# must be told, the module does not say.
FEATURES = ["--enable-exception-handling", "--enable-mutable-globals"]


def remove(path):
    for p in (path, path + ".br", path + ".gz"):
        if os.path.exists(p):
            os.remove(p)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    web_dir, source_dir, translations, name = argv[1:]
    module = os.path.join(web_dir, name + ".wasm")
    whole = module + ".orig"
    deferred = os.path.join(web_dir, name + ".deferred.wasm")
    if not os.path.isfile(whole):
        sys.exit(f"split.py: no {whole}: link the module with -sSPLIT_MODULE")
    remove(deferred)
    with tempfile.TemporaryDirectory(prefix="oxyra-split-") as tmp:
        page = os.path.join(tmp, "index.html")
        stamp(os.path.join(source_dir, "index.html"), page,
              {"@BUILD@": "profile", "@UPRIGHT@": upright_texts(translations), "@DEFERRED@": ""})
        subprocess.run(["node", os.path.join(HERE, "start_profile.cjs"), web_dir, page, os.path.join(tmp, "start")],
                       check=True, timeout=600)
        profiles = sorted(os.path.join(tmp, f) for f in os.listdir(tmp) if f.endswith(".prof"))
        merged = os.path.join(tmp, "merged.prof")
        subprocess.run(["wasm-split", "--merge-profiles", *profiles, "-o", merged], check=True)
        first, rest = os.path.join(tmp, "first.wasm"), os.path.join(tmp, "rest.wasm")
        # Which function each placeholder stands for, beside the page: the
        # page's console names a placeholder called before the rest came.
        names = os.path.join(os.path.dirname(os.path.abspath(web_dir)), name + ".placeholders")
        subprocess.run(["wasm-split", *FEATURES, "--export-prefix=%", "--profile=" + merged,
                        "--placeholdermap", whole, "-o1", first, "-o2", rest], check=True)
        shutil.move(first + ".placeholders", names)
        # The page never sees half a module: each is renamed into place whole.
        shutil.move(rest, deferred + ".tmp")
        os.replace(deferred + ".tmp", deferred)
        shutil.move(first, module + ".tmp")
        os.replace(module + ".tmp", module)
    os.remove(whole)
    size, br = compress(deferred, 11)
    print(f"split.py: {name}.wasm {os.path.getsize(module) / 1e6:.2f} MB for the start, "
          f"{name}.deferred.wasm {size / 1e6:.2f} MB (Brotli {br / 1e6:.2f} MB) later")


if __name__ == "__main__":
    main(sys.argv)
