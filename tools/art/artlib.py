"""Shared code of the picture build: the manifest, the SVG templates and the
rasteriser call. Used by plan.py (configure time), render.py (build time) and
contact_sheet.py (by hand).

Manifest (art/manifest.json):
  scales         the pixel densities built, [1, 2, 4] -> name.png, name@2x.png, name@4x.png
  deviceClasses  "iphone", "iphone5", "ipad"
  languages      the nine language keys
  pictures       list of {source, outputs, [words], [maze], [vars]}
    source       SVG under art/, path relative to art/
    words        the text data file (relative to art/) for pictures that carry words
    maze         the wall data file (relative to art/) that the maze picture is drawn from
    vars         extra template variables for this picture (e.g. which verdict)
    outputs      list of {path, size, [language]}
      path       "images/...png" exactly as the app asks for it (plain name)
      size       {device class: [width, height]} in content units, for every device
                 class that draws this file; all entries agree (one raster per file)
      language   the language key of a per-language picture

SVG sources are plain SVG, or templates: text between double braces is a
Python expression evaluated with the variables below and replaced by its
value (numbers trimmed, texts XML-escaped). A plain source has a viewBox with
the aspect of its outputs; a template usually sizes itself from W and H.
  W, H, HW, HH            content size of the output and its halves
  device                  the device class when exactly one draws the output, else ""
  iphone, iphone5, ipad   True when that device class draws the output
  lang, font              language key and its font family (words pictures)
  t                       the texts of the language: t.key (words pictures)
  fit(text, size, width, bold=True)    largest size <= size at which text fits width
  wrap(text, size, width, bold=False)  text broken in two lines where one would not fit
  lines(text, x, y, step) <tspan> lines of a text with "\\n" breaks
  maze                    the wall data (maze picture): maze.walls_d, maze.goal, ...
  plus the picture's vars.
"""
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape

import fontmetrics

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_ART = os.path.join(REPO, "art")


class Markup(str):
    """A text that is already SVG markup and is inserted unescaped."""


class Namespace:
    def __init__(self, **items):
        self.__dict__.update(items)

    def __getitem__(self, key):
        return self.__dict__[key]


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Output:
    def __init__(self, picture, entry):
        self.picture = picture
        self.path = entry["path"]
        self.sizes = {d: tuple(s) for d, s in entry["size"].items()}
        self.language = entry.get("language")
        sizes = set(self.sizes.values())
        if len(sizes) != 1:
            raise ValueError(f"{self.path}: device classes disagree on its size {self.sizes}")
        self.width, self.height = sizes.pop()

    @property
    def source(self):
        return self.picture["source"]

    def variant(self, scale):
        """The path of the file at one scale: "images/x.png", "images/x@2x.png", ..."""
        stem, ext = os.path.splitext(self.path)
        return self.path if scale == 1 else f"{stem}@{scale}x{ext}"

    def image_file(self, scale):
        """The same, relative to the images folder (the path without "images/")."""
        return self.variant(scale)[len("images/"):]

    def inputs(self, art_dir):
        """Files (absolute) that the rendered pictures depend on."""
        files = [os.path.join(art_dir, self.source)]
        for key in ("words", "maze"):
            if key in self.picture:
                files.append(os.path.join(art_dir, self.picture[key]))
        return files


class Manifest:
    def __init__(self, art_dir=DEFAULT_ART):
        self.art_dir = os.path.abspath(art_dir)
        self.data = load_json(os.path.join(self.art_dir, "manifest.json"))
        self.scales = self.data["scales"]
        self.devices = self.data["deviceClasses"]
        self.languages = self.data["languages"]
        self.outputs = []
        for picture in self.data["pictures"]:
            for entry in picture["outputs"]:
                self.outputs.append(Output(picture, entry))
        paths = [o.path for o in self.outputs]
        dupes = sorted({p for p in paths if paths.count(p) > 1})
        if dupes:
            raise ValueError(f"outputs listed twice: {dupes}")

    def output(self, path):
        for o in self.outputs:
            if o.path == path:
                return o
        raise KeyError(path)


# ---------------------------------------------------------------- templates

_EXPR = re.compile(r"\{\{(.*?)\}\}", re.S)


def _fmt(value):
    if isinstance(value, Markup):
        return str(value)
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (int, float)):
        if isinstance(value, float) and not math.isfinite(value):
            raise ValueError("not a finite number")
        text = f"{value:.3f}".rstrip("0").rstrip(".")
        return "0" if text in ("-0", "") else text
    return escape(str(value), {'"': "&quot;"})


def _texts_for(words, language):
    texts = {}
    for key, per_language in words["texts"].items():
        if language not in per_language or not per_language[language]:
            raise KeyError(f"text '{key}' has no {language} version")
        texts[key] = per_language[language]
    return Namespace(**texts)


def _maze_vars(walls):
    def path_d(points):
        return "M" + " L".join(f"{_fmt(x)},{_fmt(y)}" for x, y in points) + " Z"

    bed_w, bed_h = walls["bed"]["size"]
    beds = []
    lanes = []   # centre lines of the beds' travel
    swept = []   # the area each bed sweeps, as path data
    for bed in walls["beds"]:
        x, y = bed["start"]
        d = bed["distance"] * (1 if bed["firstMove"] in ("down", "right") else -1)
        end = (x + d, y) if bed["axis"] == "x" else (x, y + d)
        beds.append(Namespace(x=x, y=y, end=end, rotation=bed["rotation"]))
        lanes.append(f"M{_fmt(x)},{_fmt(y)} L{_fmt(end[0])},{_fmt(end[1])}")
        upright = bed["rotation"] % 180 == 0
        hw, hh = (bed_w / 2, bed_h / 2) if upright else (bed_h / 2, bed_w / 2)
        x0, x1 = min(x, end[0]) - hw, max(x, end[0]) + hw
        y0, y1 = min(y, end[1]) - hh, max(y, end[1]) + hh
        swept.append(f"M{_fmt(x0)},{_fmt(y0)} H{_fmt(x1)} V{_fmt(y1)} H{_fmt(x0)} Z")
    goal = walls["goal"]
    ball = walls["ball"]
    return Namespace(
        walls_d=" ".join(path_d(w["points"]) for w in walls["walls"]),
        lanes_d=" ".join(lanes),
        swept_d=" ".join(swept),
        beds=beds,
        goal=Namespace(x=goal["centre"][0], y=goal["centre"][1], w=goal["size"][0], h=goal["size"][1]),
        ball=Namespace(x=ball["centre"][0], y=ball["centre"][1], r=ball["radius"]),
        size=walls["picture"]["size"],
    )


def template_vars(output, art_dir, words_cache=None):
    picture = output.picture
    devices = set(output.sizes)
    env = {
        "W": output.width, "H": output.height,
        "HW": output.width / 2, "HH": output.height / 2,
        "device": next(iter(devices)) if len(devices) == 1 else "",
        "iphone": "iphone" in devices, "iphone5": "iphone5" in devices, "ipad": "ipad" in devices,
        "min": min, "max": max, "abs": abs, "round": round, "len": len, "str": str,
        "int": int, "float": float, "range": range,
        "sqrt": math.sqrt, "sin": lambda deg: math.sin(math.radians(deg)),
        "cos": lambda deg: math.cos(math.radians(deg)),
        "Markup": Markup,
    }
    env.update(picture.get("vars", {}))
    if "words" in picture:
        words = load_json(os.path.join(art_dir, picture["words"]))
        lang = output.language
        family = words["fonts"][lang]
        env["lang"] = lang
        env["font"] = family
        env["t"] = _texts_for(words, lang)

        def fit(text, size, width, bold=True, spacing=0.0):
            widest = max(fontmetrics.text_width(line, family, 1, bold) for line in text.split("\n"))
            if widest <= 0:
                return size
            # 4% margin for kerning and hinting differences in the real layout
            return round(min(size, width * 0.96 / (widest + spacing)), 2)

        def lines(text, x, y, step):
            parts = []
            for i, line in enumerate(text.split("\n")):
                parts.append(f'<tspan x="{_fmt(x)}" y="{_fmt(y + i * step)}">{_fmt(line)}</tspan>')
            return Markup("".join(parts))

        def wrap(text, size, width, bold=False):
            """The text with a line break where one line at `size` would pass `width`:
            at the space nearest the middle, or for text without spaces (Japanese,
            Chinese) after the punctuation or character nearest the middle."""
            if "\n" in text or fontmetrics.text_width(text, family, size, bold) <= width * 0.96:
                return text
            if " " in text.strip():
                cuts = [i for i, c in enumerate(text) if c == " "]
                i = min(cuts, key=lambda i: abs(i - len(text) / 2))
                return text[:i] + "\n" + text[i + 1:]
            closing = "。、，！？）」』：；"
            cuts = [i + 1 for i, c in enumerate(text[:-1]) if c in closing] or list(range(1, len(text)))
            cuts = [i for i in cuts if text[i] not in closing]
            i = min(cuts, key=lambda i: abs(i - len(text) / 2))
            return text[:i] + "\n" + text[i:]

        def count(text):
            return len(text.split("\n"))

        env.update(fit=fit, lines=lines, count=count, wrap=wrap)
    if "maze" in picture:
        env["maze"] = _maze_vars(load_json(os.path.join(art_dir, picture["maze"])))
    return env


def fill_template(text, env, where=""):
    def substitute(match):
        expr = match.group(1).strip()
        try:
            # our own sources only; env as globals so that comprehensions see it
            value = eval(expr, {"__builtins__": {}, **env})
        except Exception as e:  # report which expression failed, and where
            raise ValueError(f"{where}: {{{{{expr}}}}}: {e}") from e
        return _fmt(value)

    return _EXPR.sub(substitute, text)


def build_svg(output, art_dir):
    """The SVG text for one output: the source, with a template filled in."""
    with open(os.path.join(art_dir, output.source), encoding="utf-8") as f:
        text = f.read()
    if "{{" in text:
        text = fill_template(text, template_vars(output, art_dir), output.source)
    return text


# ---------------------------------------------------------------- rasterising

def rsvg_convert():
    exe = os.environ.get("OXYRA_RSVG_CONVERT") or shutil.which("rsvg-convert")
    if not exe:
        raise RuntimeError("rsvg-convert not found (Debian package librsvg2-bin)")
    return exe


def rasterise(svg_path, png_path, width, height):
    os.makedirs(os.path.dirname(png_path) or ".", exist_ok=True)
    # write next to the target and rename, so a failed run leaves no half file
    fd, tmp = tempfile.mkstemp(suffix=".png", dir=os.path.dirname(png_path) or ".")
    os.close(fd)
    try:
        subprocess.run([rsvg_convert(), "--width", str(width), "--height", str(height),
                        "--format", "png", "--output", tmp, svg_path], check=True)
        os.replace(tmp, png_path)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)


def render_output(output, art_dir, images_dir, svg_dir, scales):
    """Writes the SVG of `output` into svg_dir and its PNGs into images_dir, the
    folder that the paths' "images/" stands for."""
    svg = build_svg(output, art_dir)
    svg_path = os.path.join(svg_dir, os.path.splitext(output.path)[0] + ".svg")
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg)
    written = []
    for scale in scales:
        png = os.path.join(images_dir, output.image_file(scale))
        rasterise(svg_path, png, round(output.width * scale), round(output.height * scale))
        written.append(png)
    return written


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
