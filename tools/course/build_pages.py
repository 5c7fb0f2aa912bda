#!/usr/bin/python3
"""Builds the course pages into the served tree and writes the catalogues.

    build_pages.py --out DIR [--lang L ...] [--jobs N] [--check]

DIR/served/apps/oxyra/course-material/<folder>/<lang>/<file> are the images a
static server serves as they are: "iphone" at 1x (plain name) and 2x ("@2x"),
"ipad" at 2x ("@2x") and 4x ("@4x"). DIR/catalogues/<lang>.json are the
course catalogues of the app, whose heights are the images' by construction.

English images have the fixed heights of course/pages.json and a page that
does not fit is an error naming it; other languages take the height their
layout needs. The build is incremental: a page is typeset again only when its
source, the sources it flows against, its figures, their labels or this tool
changed. --check measures and reports fills without writing anything.
"""
import argparse
import hashlib
import json
import multiprocessing
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import pagesource  # noqa: E402
import pngout  # noqa: E402

LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese",
             "spanish", "japanese", "chinese"]
CONTENT_SCENE = "appdata.main.course_material.content"
TOOL_FILES = ["build_pages.py", "pagesource.py", "typeset.py", "pngout.py"]


class BuildError(Exception):
    pass


# While the pages are being written, course/.drafting lets a page that does
# not fit come out at the height it needs (the tree test then names it).
DRAFTING = os.path.exists(os.path.join(ROOT, "course", ".drafting"))


# -- inputs ------------------------------------------------------------------
class Inputs:
    def __init__(self, course, art):
        self.course, self.art = course, art
        with open(os.path.join(course, "pages.json"), encoding="utf-8") as f:
            self.pages = json.load(f)
        labels = os.path.join(art, "course", "labels.json")
        self.labels = {}
        if os.path.exists(labels):
            with open(labels, encoding="utf-8") as f:
                self.labels = json.load(f)
        self.tool_hash = _hash_files(os.path.join(HERE, n) for n in TOOL_FILES)

    def entries(self):
        for menu in ("mainMenu", "bloodGas"):
            for entry in self.pages[menu]:
                if "source" in entry:
                    yield entry

    def source(self, lang, entry):
        """(text, language it is in, warning or None)."""
        for candidate in (lang, "english"):
            path = os.path.join(self.course, "pages", candidate, entry["source"])
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                warning = None if candidate == lang else "no %s source, using English" % lang
                return text, candidate, warning
        return "# " + entry["label"], lang, "no source in any language"

    def figure_path(self, name):
        return os.path.join(self.art, "course", "figures", name + ".svg")

    def figure_svg(self, lang, name, family):
        path = self.figure_path(name)
        if not os.path.exists(path):
            return _MISSING_FIGURE
        with open(path, encoding="utf-8") as f:
            svg = f.read()
        return fill_labels(svg, self.labels, lang, family, name)


_MISSING_FIGURE = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 288 60">'
                   '<rect x="1" y="1" width="286" height="58" fill="#eeeeee" stroke="#c2c2c2"/></svg>')


def fill_labels(svg, labels, lang, family, name):
    """The figure's SVG in one language: its labels and font filled in."""
    import re

    def label(m):
        key = m.group(1)
        if key not in labels:
            raise BuildError("figure %s: no label %r in art/course/labels.json" % (name, key))
        text = labels[key].get(lang) or labels[key]["english"]
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    svg = re.sub(r"\{\{label:([A-Za-z0-9_.-]+)\}\}", label, svg)
    return svg.replace("{{font}}", family)


def _hash_files(paths):
    h = hashlib.sha256()
    for p in paths:
        h.update(p.encode())
        if os.path.exists(p):
            with open(p, "rb") as f:
                h.update(f.read())
    return h.hexdigest()


# -- one page ----------------------------------------------------------------
def _parts(text, entry, where):
    try:
        return pagesource.parse(text)
    except pagesource.SourceError as e:
        raise BuildError("%s: %s" % (where, e))


def _measure(typesetter, parts):
    return [[typesetter.measure(b) for b in part] for part in parts]


def _flow(placed, folder, targets):
    """Splits one part's blocks over len(targets) images, each filled up to its
    target; a heading never ends an image, it goes on with its section."""
    import typeset
    images, current, i = [], [], 0
    for p in placed:
        trial = current + [p]
        last = len(images) == len(targets) - 1
        if current and not last and typeset.stack_height(trial, folder, not images, False) > targets[i]:
            carried = [current.pop()] if len(current) > 1 and current[-1].kind == "heading" else []
            images.append(current)
            current, i = carried + [p], i + 1
        else:
            current = trial
    images.append(current)
    while len(images) < len(targets):
        images.append([])
    return images


def _split_fixed(placed, folder, targets):
    """Splits blocks over images of fixed heights so that every image is full:
    of all the cuts where each image fits, the one whose images need the least
    stretching of their gaps (typeset.spread), and one where no heading ends
    an image (parted from its text by the image's margins) if there is one."""
    import typeset
    n = len(targets)
    best = None

    def cost(images):
        worst = 0.0
        for i, blocks in enumerate(images):
            need = typeset.stack_height(blocks, folder, i == 0, i == n - 1)
            if need > targets[i] + 1e-6:
                return None
            weight = typeset.gap_weight_sum(blocks)
            spare = targets[i] - need
            worst = max(worst, spare / weight if weight else spare)
        orphans = sum(1 for blocks in images[:-1] if blocks[-1].kind == "heading")
        return orphans, worst

    def search(start, images):
        nonlocal best
        if len(images) == n - 1:
            candidate = images + [placed[start:]]
            c = cost(candidate) if candidate[-1] else None
            if c is not None and (best is None or c < best[0]):
                best = (c, candidate)
            return
        for end in range(start + 1, len(placed)):
            if placed[end - 1].kind == "title":
                continue
            head = placed[start:end]
            if typeset.stack_height(head, folder, not images, False) > targets[len(images)] + 1e-6:
                break
            search(end, images + [head])

    search(0, [])
    return best[1] if best else _flow(placed, folder, targets)


def layout_page(inputs, lang, entry, folder_name):
    """[(placed blocks, height in units, height needed, gaps between blocks)]
    per image, and warnings. An image of a fixed height spreads what it has to
    spare over its gaps, so that its page runs on without a white band."""
    import typeset
    folder = typeset.FOLDERS[folder_name]
    family = typeset.family_of(lang)
    ts = typeset.Typesetter(folder, lang, lambda n: inputs.figure_svg(lang, n, family))
    text, _, warning = inputs.source(lang, entry)
    where = "%s/%s" % (lang, entry["source"])
    parts = _parts(text, entry, where)
    n = len(entry["files"])
    fixed = entry["englishHeights"][folder_name] if lang == "english" else None
    if len(parts) == n:
        images = _measure(ts, parts)
    elif len(parts) == 1:
        placed = _measure(ts, parts)[0]
        if fixed:
            images = _split_fixed(placed, folder, fixed)
        else:
            images = _flow(placed, folder, _flow_targets(inputs, entry, folder, placed))
    else:
        raise BuildError("%s has %d parts (=== lines + 1) for %d images" % (where, len(parts), n))
    result = []
    for i, placed in enumerate(images):
        need = typeset.stack_height(placed, folder, i == 0, i == n - 1)
        if fixed is not None:
            if need > fixed[i] + 1e-6 and not DRAFTING:
                raise BuildError("%s does not fit: %s image %d needs %.0f units, has %d"
                                 % (where, folder_name, i + 1, need, fixed[i]))
            height = max(fixed[i], typeset.units(need))
        else:
            height = typeset.units(need)
        result.append((placed, height, need, typeset.spread(placed, folder, height - need)))
    return result, [warning] if warning else []


def _flow_targets(inputs, entry, folder, placed):
    # A flowing page in another language keeps the English proportions of its
    # images, scaled to its own length.
    import typeset
    english = layout_page(inputs, "english", entry, folder.name)[0]
    total_en = sum(image[1] for image in english)
    natural = typeset.stack_height(placed, folder, True, True)
    natural_en = sum(image[2] for image in english)
    ratio = natural / natural_en if natural_en else 1.0
    return [image[1] * ratio for image in english] if total_en else [natural]


# -- tasks -------------------------------------------------------------------
def _served_name(folder, lang, path, scale):
    stem = path[:-len(".png")]
    suffix = "" if scale == 1 else "@%dx" % scale
    return "course-material/%s/%s/%s%s.png" % (folder, lang, stem, suffix)


def _task_key(inputs, lang, entry):
    h = hashlib.sha256(inputs.tool_hash.encode())
    h.update(json.dumps(entry, sort_keys=True).encode())
    for candidate in sorted({lang, "english"}):
        text, _, _ = inputs.source(candidate, entry)
        h.update(text.encode())
    import re
    text = inputs.source(lang, entry)[0] + inputs.source("english", entry)[0]
    for name in sorted(set(re.findall(r"^@figure\s+(\S+)", text, re.M))):
        h.update(_hash_files([inputs.figure_path(name)]).encode())
    h.update(json.dumps({k: (v.get(lang), v.get("english")) for k, v in inputs.labels.items()},
                        sort_keys=True).encode())
    return h.hexdigest()


def run_task(args):
    inputs, lang, entry, out, check = args
    key = _task_key(inputs, lang, entry)
    if not check:
        served = os.path.join(out, "served", "apps", "oxyra")
        state_path = os.path.join(out, "state", lang, entry["source"] + ".json")
    if not check and os.path.exists(state_path):
        with open(state_path, encoding="utf-8") as f:
            state = json.load(f)
        if state.get("key") == key and all(os.path.exists(os.path.join(served, n))
                                           for n in state["files"]):
            return lang, entry["source"], state["heights"], state["fills"], state["warnings"], False
    import typeset
    heights, fills, files, warnings = {}, {}, [], []
    for folder_name in ("iphone", "ipad"):
        images, warn = layout_page(inputs, lang, entry, folder_name)
        warnings += [w for w in warn if w not in warnings]
        heights[folder_name] = [h for _, h, _, _ in images]
        fills[folder_name] = [round(need / h, 3) if h else 0 for _, h, need, _ in images]
        if check:
            continue
        folder = typeset.FOLDERS[folder_name]
        for i, (placed, height, _, gaps) in enumerate(images):
            for scale in typeset.SCALES[folder_name]:
                name = _served_name(folder_name, lang, entry["files"][i], scale)
                surface = typeset.render(placed, folder, i == 0, height, scale, gaps)
                pngout.write(surface, os.path.join(served, name))
                files.append(name)
    if not check:
        os.makedirs(os.path.dirname(state_path), exist_ok=True)
        _write_json(state_path, {"key": key, "heights": heights, "fills": fills,
                                 "files": files, "warnings": warnings})
    return lang, entry["source"], heights, fills, warnings, True


def _write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(value, indent=1, ensure_ascii=False) + "\n"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


# -- catalogues --------------------------------------------------------------
def catalogue(inputs, lang, heights):
    def entry_of(e):
        if "source" not in e:
            return {"label": e["label"], "scene": e["scene"]}
        images = {}
        for folder_name, width in (("iphone", 320), ("ipad", 364)):
            images[folder_name] = [
                {"img": "images/course_material/%s/%s/%s" % (folder_name, lang, path),
                 "width": width, "height": h}
                for path, h in zip(e["files"], heights[e["source"]][folder_name])]
        out = {"label": e["label"], "scene": CONTENT_SCENE, "content": {"images": images}}
        if "colour" in e:
            out["colour"] = e["colour"]
        return out
    return {menu: [entry_of(e) for e in inputs.pages[menu]] for menu in ("mainMenu", "bloodGas")}


# -- main --------------------------------------------------------------------
def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", help="output folder (served/, catalogues/, state/)")
    ap.add_argument("--course", default=os.path.join(ROOT, "course"))
    ap.add_argument("--art", default=os.path.join(ROOT, "art"))
    ap.add_argument("--lang", action="append", choices=LANGUAGES)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--check", action="store_true", help="measure and report only")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()
    if not args.check and not args.out:
        ap.error("--out is needed unless --check")
    langs = args.lang or LANGUAGES
    inputs = Inputs(args.course, args.art)
    started = time.monotonic()
    tasks = [(inputs, lang, e, args.out, args.check) for lang in langs for e in inputs.entries()]
    results, errors = [], []
    with multiprocessing.Pool(max(1, min(args.jobs, len(tasks)))) as pool:
        for r in pool.imap_unordered(_guarded, tasks):
            (errors if isinstance(r, str) else results).append(r)
    if errors:
        for e in sorted(errors):
            print("course pages: error: " + e, file=sys.stderr)
        return 1
    built = sum(1 for r in results if r[5])
    for lang, source, _, _, warnings, _ in sorted(results):
        for w in warnings:
            if not args.quiet:
                print("course pages: warning: %s/%s: %s" % (lang, source, w))
    if args.check:
        _report(results)
        return 0
    by_lang = {}
    for lang, source, heights, _, _, _ in results:
        by_lang.setdefault(lang, {})[source] = heights
    for lang in langs:
        _write_json(os.path.join(args.out, "catalogues", lang + ".json"),
                    catalogue(inputs, lang, by_lang[lang]))
    if not args.quiet or built:
        print("course pages: %d of %d pages typeset in %.1f s" % (built, len(results), time.monotonic() - started))
    return 0


def _guarded(task):
    try:
        return run_task(task)
    except (BuildError, ValueError) as e:
        if DRAFTING:
            print("course pages: drafting: " + str(e), file=sys.stderr)
            inputs, lang, entry, out, check = task
            return run_task((_without_figures(inputs), lang, entry, out, check))
        return str(e)


def _without_figures(inputs):
    inputs.figure_svg = lambda lang, name, family: _MISSING_FIGURE
    return inputs


def _report(results):
    for lang, source, heights, fills, _, _ in sorted(results):
        cells = []
        for folder in ("iphone", "ipad"):
            cells.append(folder + " " + ", ".join("%d (%d%%)" % (h, round(f * 100))
                                                  for h, f in zip(heights[folder], fills[folder])))
        print("%-10s %-48s %s" % (lang, source, " | ".join(cells)))


if __name__ == "__main__":
    sys.exit(main())
