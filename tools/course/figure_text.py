"""Where a figure's texts stand once its labels are filled in: the smallest
font size each text is set in, and the box its ink covers, found by drawing
the text alone with librsvg, as the typesetter draws the whole figure.

The ink is what a reader sees, so it is measured from the drawn pixels rather
than from the font's line box: a descender may come close to the line below
without either of them touching it.
"""
import re
import xml.etree.ElementTree as ET

import cairo
import gi
from PIL import Image

gi.require_version("Rsvg", "2.0")
from gi.repository import Rsvg  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
SCALE = 4        # pixels a unit: the ink is found to a quarter of a unit
OVERHANG = 40    # units drawn around the figure, so ink outside it is seen too
INK_ALPHA = 24   # fainter antialiasing pixels are not counted as ink


def font_sizes(template):
    """[(text's words, smallest size it or any of its tspans is set in)], per text."""
    root = ET.fromstring(template)
    found = []

    def walk(node, size):
        size = _size(node.get("font-size"), size)
        if node.tag == SVG + "text":
            found.append(("".join(node.itertext()).strip(), _smallest(node, size)))
            return
        for child in node:
            walk(child, size)
    walk(root, 16.0)
    return found


def _smallest(node, size):
    sizes = [size] + [_smallest(child, _size(child.get("font-size"), size)) for child in node]
    return min(sizes)


def _size(value, inherited):
    return float(value) if value else inherited


def ink_boxes(svg):
    """The figure's size and [(text's words, (x0, y0, x1, y1))] per text with ink."""
    marked, count = _mark_texts(svg)
    handle = Rsvg.Handle.new_from_data(marked.encode("utf-8"))
    ok, width, height = handle.get_intrinsic_size_in_pixels()
    if not ok:
        raise ValueError("figure has no width and height")
    words = [("".join(t.itertext()).strip()) for t in ET.fromstring(svg).iter(SVG + "text")]
    boxes = []
    for n in range(count):
        box = _ink(handle, "#fit-text-%d" % n, width, height)
        if box:
            boxes.append((words[n], box))
    return (width, height), boxes


def _mark_texts(svg):
    counter = iter(range(1 << 20))
    marked = re.sub(r"<text\b", lambda m: '<text id="fit-text-%d"' % next(counter), svg)
    return marked, next(counter)


def _ink(handle, element, width, height):
    w, h = int((width + 2 * OVERHANG) * SCALE), int((height + 2 * OVERHANG) * SCALE)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    viewport = Rsvg.Rectangle()
    viewport.x, viewport.y = OVERHANG * SCALE, OVERHANG * SCALE
    viewport.width, viewport.height = width * SCALE, height * SCALE
    handle.render_layer(ctx, element, viewport)
    surface.flush()
    image = Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRA",
                             surface.get_stride(), 1)
    box = image.getchannel("A").point(lambda a: 255 if a > INK_ALPHA else 0).getbbox()
    if not box:
        return None
    return tuple(v / SCALE - OVERHANG for v in box)
