"""Typesetting of page blocks with Pango and Cairo, figures with librsvg.

Everything is laid out in content units with hinting off, so a block has the
same height at every scale and an image of H units is exactly H x scale pixels
in each of its files. A Block is measured once per folder (Typesetter.measure)
and drawn at any scale (Typesetter.draw) from the same Pango layouts.
"""
import math
from dataclasses import dataclass, field

import gi
gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
gi.require_version("Rsvg", "2.0")
from gi.repository import Pango, PangoCairo, Rsvg  # noqa: E402
import cairo  # noqa: E402

BLUE = (0x00 / 255, 0x74 / 255, 0xC0 / 255)
RED = (0xE5 / 255, 0x1F / 255, 0x1F / 255)
INK = (0x23 / 255, 0x23 / 255, 0x23 / 255)
CREAM = (0xF5 / 255, 0xF6 / 255, 0xDD / 255)
PALE_RED = (0xFC / 255, 0xEA / 255, 0xEA / 255)
PALE_BLUE = (0xEA / 255, 0xF3 / 255, 0xFA / 255)
WHITE = (1, 1, 1)


@dataclass(frozen=True)
class Folder:
    """The type and space of one image folder, in content units."""
    name: str
    width: int       # the image width
    margin: float
    f: float         # type scale against the phone

    @property
    def column(self):
        return self.width - 2 * self.margin

    def size(self, phone_size):
        return phone_size * self.f


FOLDERS = {
    "iphone": Folder("iphone", 320, 16, 1.0),
    "ipad": Folder("ipad", 364, 18, 1.17),
}
SCALES = {"iphone": (1, 2), "ipad": (2, 4)}

# Phone sizes; the ipad folder multiplies them by its f.
TITLE, HEADING, BODY, LINE = 22, 16, 13, 21.2
GAP = 8             # between blocks
BOX_PAD = 8         # inside caution and key boxes
BAR = 4             # their coloured left bar
BULLET_INDENT = 14
TABLE_SIZES = (12, 11, 10, 9)
CELL_PAD = 5
TOP, BOTTOM = 30, 14   # the viewer raises the page 20 units under the bar
TOP_CONTINUED = 8


def family_of(language):
    return {"japanese": "Noto Sans CJK JP", "chinese": "Noto Sans CJK SC"}.get(language, "DejaVu Sans")


@dataclass
class Placed:
    """A measured block: its height and how to draw it at (0, y)."""
    height: float
    draw: object = field(repr=False)
    kind: str = ""


class Typesetter:
    def __init__(self, folder, language, figure_svg):
        self.folder = folder
        self.language = language
        self.family = family_of(language)
        self.figure_svg = figure_svg   # name -> SVG text with labels filled in
        surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 1, 1)
        self._ctx = cairo.Context(surface)
        self._fontmap = PangoCairo.FontMap.get_default()
        self._lines = {}

    # -- layouts -----------------------------------------------------------
    def _layout(self, markup, size, width, bold=False, line=None):
        context = self._fontmap.create_context()
        options = cairo.FontOptions()
        options.set_hint_style(cairo.HINT_STYLE_NONE)
        options.set_hint_metrics(cairo.HINT_METRICS_OFF)
        options.set_antialias(cairo.ANTIALIAS_GRAY)
        PangoCairo.context_set_font_options(context, options)
        context.set_round_glyph_positions(False)
        context.set_language(Pango.Language.from_string(
            {"japanese": "ja", "chinese": "zh-cn"}.get(self.language, self.language[:2])))
        layout = Pango.Layout.new(context)
        desc = Pango.FontDescription.from_string(self.family)
        desc.set_absolute_size(size * Pango.SCALE)
        if bold:
            desc.set_weight(Pango.Weight.BOLD)
        layout.set_font_description(desc)
        layout.set_width(int(width * Pango.SCALE))
        layout.set_wrap(Pango.WrapMode.WORD_CHAR)
        if line is not None:
            # Pango's spacing is a factor of the font's own line height, which
            # differs between faces (the CJK faces' is a quarter taller): the
            # factor is taken per face, so every language has the same pitch.
            layout.set_line_spacing(line / self._natural_line(context, desc))
        layout.set_markup(markup, -1)
        return layout

    def _natural_line(self, context, desc):
        key = desc.to_string()
        if key not in self._lines:
            probe = Pango.Layout.new(context)
            probe.set_font_description(desc)
            probe.set_text("Ag", -1)
            self._lines[key] = probe.get_extents()[1].height / Pango.SCALE
        return self._lines[key]

    @staticmethod
    def _height(layout):
        return layout.get_extents()[1].height / Pango.SCALE

    @staticmethod
    def _show(ctx, layout, x, y, colour):
        ctx.save()
        ctx.translate(x, y)
        ctx.set_source_rgb(*colour)
        PangoCairo.update_layout(ctx, layout)
        PangoCairo.show_layout(ctx, layout)
        ctx.restore()

    # -- blocks ------------------------------------------------------------
    def measure(self, block):
        placed = getattr(self, "_" + block.kind)(block)
        placed.kind = block.kind
        return placed

    def _text_block(self, markup, size, colour, bold=False, line=None, indent=0.0):
        fo = self.folder
        layout = self._layout(markup, fo.size(size), fo.column - indent, bold, line and fo.size(line))
        height = self._height(layout)
        return Placed(height, lambda ctx, y: self._show(ctx, layout, fo.margin + indent, y, colour))

    def _title(self, b):
        fo = self.folder
        text = self._text_block(b.text, TITLE, BLUE, bold=True)
        rule = 3 * fo.f

        def draw(ctx, y):
            text.draw(ctx, y)
            ctx.set_source_rgb(*RED)
            ctx.rectangle(fo.margin, y + text.height + 4 * fo.f, 36 * fo.f, rule)
            ctx.fill()
        return Placed(text.height + 4 * fo.f + rule + 2 * fo.f, draw)

    def _heading(self, b):
        return self._text_block(b.text, HEADING, BLUE, bold=True)

    def _para(self, b):
        return self._text_block(b.text, BODY, INK, line=LINE)

    def _bullet(self, b):
        fo = self.folder
        indent = BULLET_INDENT * fo.f
        text = self._text_block(b.text, BODY, INK, line=LINE, indent=indent)
        dot = self._layout("•", fo.size(BODY), indent, line=fo.size(LINE))

        def draw(ctx, y):
            self._show(ctx, dot, fo.margin + 2 * fo.f, y, BLUE)
            text.draw(ctx, y)
        return Placed(text.height, draw)

    def _boxed(self, b, background, bar):
        fo = self.folder
        pad, barw = BOX_PAD * fo.f, BAR * fo.f
        inner = fo.column - barw - 2 * pad
        layout = self._layout(b.text, fo.size(BODY), inner, line=fo.size(LINE))
        height = self._height(layout) + 2 * pad

        def draw(ctx, y):
            ctx.set_source_rgb(*background)
            ctx.rectangle(fo.margin, y, fo.column, height)
            ctx.fill()
            ctx.set_source_rgb(*bar)
            ctx.rectangle(fo.margin, y, barw, height)
            ctx.fill()
            self._show(ctx, layout, fo.margin + barw + pad, y + pad, INK)
        return Placed(height, draw)

    def _caution(self, b):
        return self._boxed(b, PALE_RED, RED)

    def _key(self, b):
        return self._boxed(b, CREAM, BLUE)

    def _table(self, b):
        fo = self.folder
        # A table with many columns steps down in type size, to at most 3
        # units smaller, until none of its words has to be broken.
        for size in TABLE_SIZES:
            widths, fits = self._column_widths(b.rows, size)
            if fits:
                break
        pad = CELL_PAD * fo.f * size / TABLE_SIZES[0]
        rows = []
        for r, cells in enumerate(b.rows):
            layouts = [self._layout(c, fo.size(size), w - 2 * pad, bold=(r == 0))
                       for c, w in zip(cells, widths)]
            rows.append((layouts, max(self._height(l) for l in layouts) + 2 * pad))
        height = sum(h for _, h in rows)

        def draw(ctx, y):
            top = y
            for r, (layouts, h) in enumerate(rows):
                ctx.set_source_rgb(*(BLUE if r == 0 else (PALE_BLUE if r % 2 == 0 else WHITE)))
                ctx.rectangle(fo.margin, top, fo.column, h)
                ctx.fill()
                x = fo.margin
                for layout, w in zip(layouts, widths):
                    self._show(ctx, layout, x + pad, top + pad, WHITE if r == 0 else INK)
                    x += w
                top += h
            ctx.set_source_rgb(*BLUE)
            ctx.set_line_width(1 * fo.f)
            ctx.rectangle(fo.margin + 0.5 * fo.f, y + 0.5 * fo.f, fo.column - fo.f, height - fo.f)
            ctx.stroke()
        return Placed(height, draw)

    def _column_widths(self, rows, size):
        # Every column is at least as wide as its longest word (the header's
        # in bold), so no word is broken; the rest of the width goes to the
        # columns in proportion to how much more their longest cell wants.
        fo = self.folder
        pad2 = 2 * CELL_PAD * fo.f * size / TABLE_SIZES[0]
        least, want = [], []
        for c in range(len(rows[0])):
            cells = [(rows[r][c], r == 0) for r in range(len(rows))]
            least.append(max([self._cell_width(m, bold, size, words=True) for m, bold in cells] +
                             [2 * fo.size(size)]) + pad2)
            want.append(max(self._cell_width(m, bold, size, words=False) for m, bold in cells) + pad2)
        if sum(least) >= fo.column:
            return [fo.column * x / sum(least) for x in least], False
        spare = fo.column - sum(least)
        extra = [w - l for w, l in zip(want, least)]
        if sum(extra) <= spare:
            # Everything fits on one line: share the leftover evenly.
            return [w + (spare - sum(extra)) / len(want) for w in want], True
        return [l + spare * e / sum(extra) for l, e in zip(least, extra)], True

    def _cell_width(self, markup, bold, size, words):
        # The widest word (or the whole cell on one line) at the table's size.
        layout = self._layout(markup, self.folder.size(size), 100000, bold=bold)
        if not words:
            return layout.get_extents()[1].width / Pango.SCALE
        # Words are the runs of characters between white space (Pango's own
        # break points include places inside words, where it would hyphenate).
        # (PyGObject reads Pango's log attributes wrongly, so Python finds them.)
        text = layout.get_text()
        widest, start = 0.0, None
        for i in range(len(text) + 1):
            # A line may break between any two CJK characters, so they end words too.
            white = i == len(text) or text[i] in " \t\n\u2009" or _breaks_anywhere(text[i])
            if start is None and not white:
                start = i
            elif start is not None and white:
                x0 = layout.index_to_pos(len(text[:start].encode("utf-8"))).x
                x1 = (layout.index_to_pos(len(text[:i].encode("utf-8"))).x if i < len(text)
                      else layout.get_extents()[1].width)
                widest = max(widest, (x1 - x0) / Pango.SCALE)
                start = None
        return widest

    def _figure(self, b):
        fo = self.folder
        svg = self.figure_svg(b.figure)
        handle = Rsvg.Handle.new_from_data(svg.encode("utf-8"))
        ok, w, h = handle.get_intrinsic_size_in_pixels()
        if not ok:
            # Only a viewBox (width and height 100 %): its aspect is the figure's.
            dims = handle.get_intrinsic_dimensions()
            if dims.out_has_viewbox:
                w, h = dims.out_viewbox.width, dims.out_viewbox.height
        if w <= 0 or h <= 0:
            raise ValueError("figure %s has no size (give it width, height or a viewBox)" % b.figure)
        height = fo.column * h / w

        def draw(ctx, y):
            viewport = Rsvg.Rectangle()
            viewport.x, viewport.y, viewport.width, viewport.height = fo.margin, y, fo.column, height
            handle.render_document(ctx, viewport)
        return Placed(height, draw)


def _breaks_anywhere(ch):
    return 0x2E80 <= ord(ch) <= 0x9FFF or 0xF900 <= ord(ch) <= 0xFAFF or 0xFF00 <= ord(ch) <= 0xFFEF


def gap(folder):
    return GAP * folder.f


def stack_height(placed, folder, first, last):
    """The height an image needs for these blocks, in content units."""
    top = (TOP if first else TOP_CONTINUED) * folder.f
    body = sum(p.height for p in placed) + gap(folder) * max(0, len(placed) - 1)
    return top + body + BOTTOM * folder.f


# How much of an image's spare height a gap takes, against 1 for the others:
# most goes before a heading, where a section ends anyway.
HEADING_GAP_WEIGHT = 2


def _gap_weights(placed):
    return [HEADING_GAP_WEIGHT if p.kind == "heading" else 1 for p in placed[1:]]


def gap_weight_sum(placed):
    return sum(_gap_weights(placed))


def spread(placed, folder, spare):
    """The gaps between the blocks when an image has `spare` units more than
    its blocks need: shared out by gap_weight_sum, so a fixed-height image is
    filled to its closing margin instead of ending in a white band."""
    weights = _gap_weights(placed)
    total = sum(weights)
    spare = max(0.0, spare) if total else 0.0
    return [gap(folder) + spare * w / total for w in weights]


def render(placed, folder, first, height, scale, gaps=None):
    """An RGB24 Cairo surface of the image at `scale` pixels per unit; `gaps`
    are the spaces between the blocks (the plain gap when not given)."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, folder.width * scale, int(height) * scale)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(*WHITE)
    ctx.paint()
    ctx.scale(scale, scale)
    y = (TOP if first else TOP_CONTINUED) * folder.f
    if gaps is None:
        gaps = [gap(folder)] * max(0, len(placed) - 1)
    for p, after in zip(placed, gaps + [0]):
        p.draw(ctx, y)
        y += p.height + after
    surface.flush()
    return surface


def units(height):
    return int(math.ceil(height - 1e-6))
