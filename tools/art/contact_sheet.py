#!/usr/bin/env python3
"""Contact sheet: every picture that one device class sees in one language,
rendered fresh from art/ at one scale, laid out on PNG pages with its path
and content size written under it (over a checkerboard, so transparency and
white edges show).

  tools/art/contact_sheet.py --device iphone --language german --scale 1 --out DIR
      [--only SUBSTRING] [--background COLOUR] [--page-width PX] [--art ART_DIR]

Writes DIR/<device>-<language>-<scale>x-NN.png and prints their names.
"""
import argparse
import base64
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
import artlib  # noqa: E402

CAPTION = 11      # caption font size, pixels
GAP = 14          # space between cells
MARGIN = 16


def cell_caption(output):
    return f"{output.path[len('images/'):]}  {output.width}x{output.height}"


def page_svg(cells, width, height, title, background=None):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'viewBox="0 0 {width} {height}">',
             '<defs><pattern id="checker" width="16" height="16" patternUnits="userSpaceOnUse">'
             '<rect width="16" height="16" fill="#ffffff"/><rect width="8" height="8" fill="#dcdcdc"/>'
             '<rect x="8" y="8" width="8" height="8" fill="#dcdcdc"/></pattern></defs>',
             f'<rect width="{width}" height="{height}" fill="#f0f0f0"/>',
             f'<text x="{MARGIN}" y="{MARGIN + 12}" font-family="DejaVu Sans" font-weight="bold" '
             f'font-size="14" fill="#303030">{artlib._fmt(title)}</text>']
    for c in cells:
        x, y, w, h = c["x"], c["y"], c["w"], c["h"]
        fill = artlib._fmt(background) if background else "url(#checker)"
        parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"/>')
        parts.append(f'<rect x="{x - 0.5}" y="{y - 0.5}" width="{w + 1}" height="{h + 1}" fill="none" '
                     f'stroke="#ff00ff" stroke-width="1" stroke-opacity="0.35"/>')
        parts.append(f'<image x="{x}" y="{y}" width="{w}" height="{h}" '
                     f'href="data:image/png;base64,{c["data"]}"/>')
        parts.append(f'<text x="{x}" y="{y + h + CAPTION + 3}" font-family="DejaVu Sans Mono" '
                     f'font-size="{CAPTION}" fill="#202020">{artlib._fmt(c["caption"])}</text>')
    parts.append("</svg>")
    return "\n".join(parts)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--device", required=True)
    ap.add_argument("--language", required=True)
    ap.add_argument("--scale", type=int, default=1)
    ap.add_argument("--out", required=True)
    ap.add_argument("--only", default="", help="keep only paths containing this text")
    ap.add_argument("--background", help="a colour under the pictures instead of the checkerboard")
    ap.add_argument("--page-width", type=int, default=1400)
    ap.add_argument("--page-height", type=int, default=1800)
    ap.add_argument("--art", default=artlib.DEFAULT_ART)
    a = ap.parse_args()

    manifest = artlib.Manifest(a.art)
    if a.device not in manifest.devices:
        ap.error(f"device class must be one of {manifest.devices}")
    if a.language not in manifest.languages:
        ap.error(f"language must be one of {manifest.languages}")
    chosen = [o for o in manifest.outputs
              if a.device in o.sizes and o.language in (None, a.language) and a.only in o.path]
    if not chosen:
        print("nothing to show", file=sys.stderr)
        return 1

    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="contact-")
    try:
        cells = []
        for o in chosen:
            png = artlib.render_output(o, manifest.art_dir, os.path.join(work, "png"),
                                       os.path.join(work, "svg"), [a.scale])[0]
            w, h = artlib.png_size(png)
            with open(png, "rb") as f:
                data = base64.b64encode(f.read()).decode("ascii")
            caption = cell_caption(o)
            cells.append({"w": w, "h": h, "data": data, "caption": caption,
                          "cw": max(w, int(len(caption) * CAPTION * 0.62))})

        page_width = max(a.page_width, max(c["cw"] for c in cells) + 2 * MARGIN)
        pages, page = [], []
        x, y, row_h = MARGIN, MARGIN + 30, 0
        for c in cells:
            if x + c["cw"] > page_width - MARGIN and page:
                x, y = MARGIN, y + row_h + GAP
                row_h = 0
            if y + c["h"] + CAPTION + 6 > a.page_height and page:
                pages.append((page, y))
                page, x, y, row_h = [], MARGIN, MARGIN + 30, 0
            c["x"], c["y"] = x, y
            page.append(c)
            x += c["cw"] + GAP
            row_h = max(row_h, c["h"] + CAPTION + 6)
        pages.append((page, y + row_h))

        for n, (cells_on_page, bottom) in enumerate(pages, 1):
            name = f"{a.device}-{a.language}-{a.scale}x-{n:02d}"
            height = max(bottom + MARGIN, 200)
            svg_path = os.path.join(work, name + ".svg")
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write(page_svg(cells_on_page, page_width, height,
                                 f"{a.device} / {a.language} / {a.scale}x — page {n} of {len(pages)}",
                                 a.background))
            out = os.path.join(a.out, name + ".png")
            artlib.rasterise(svg_path, out, page_width, height)
            print(out)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
