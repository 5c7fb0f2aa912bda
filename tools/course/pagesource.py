"""Page sources: one block per line (see course/README.md).

parse() turns a source text into a list of parts (one per `===`), each a list
of Block. Inline markup is limited to <b>, <i>, <sub> and <sup>; every other
'<', '>' or '&' is text, so a translator's "p < 0.05" or "A & E" cannot break
the layout.
"""
import re
from dataclasses import dataclass

ALLOWED_TAGS = ("b", "i", "sub", "sup")
_TAG = re.compile(r"</?(?:%s)>" % "|".join(ALLOWED_TAGS))


@dataclass
class Block:
    kind: str   # title, heading, para, bullet, caution, key, table, figure
    text: str = ""          # Pango markup (already escaped)
    rows: list = None       # table: list of rows, each a list of markup cells
    figure: str = ""        # figure name
    line: int = 0           # source line, for messages


class SourceError(ValueError):
    pass


# A unit such as mmol/L must not break at its slash; CJK text may otherwise
# break between any two characters. U+2060 (word joiner) holds them together.
_UNIT_SLASH = re.compile(r"(?<=[A-Za-zµ%])/(?!\u2060)(?=[A-Za-z])")


# Nor does a number part from its unit ("13 %", "5.3 kPa") or a range at its
# dash ("35–45").
_NUMBER_UNIT = re.compile(r"(?<=\d) (?=(?:%|‰|°C|mmol|µmol|nmol|mmHg|kPa|g/|mg|mL|ml|L\b|l\b|min|cm|mm|IU|UI|IE|h\b|s\b))")
_RANGE_DASH = re.compile(r"(?<=\d)–(?=\d)")


def markup(text):
    """Pango markup of a block's text: allowed tags kept, the rest escaped."""
    text = _UNIT_SLASH.sub("/\u2060", text)
    text = _NUMBER_UNIT.sub("\u00a0", text)
    text = _RANGE_DASH.sub("–\u2060", text)
    out, pos = [], 0
    for m in _TAG.finditer(text):
        out.append(_escape(text[pos:m.start()]))
        out.append(m.group(0))
        pos = m.end()
    out.append(_escape(text[pos:]))
    result = "".join(out)
    _check_nesting(result, text)
    return _lower_sub_sup(result)


def _escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _check_nesting(result, original):
    stack = []
    for m in re.finditer(r"<(/?)(%s)>" % "|".join(ALLOWED_TAGS), result):
        closing, tag = m.group(1), m.group(2)
        if not closing:
            stack.append(tag)
        elif not stack or stack.pop() != tag:
            raise SourceError("unbalanced <%s> in: %s" % (tag, original))
    if stack:
        raise SourceError("unclosed <%s> in: %s" % (stack[-1], original))


def _lower_sub_sup(result):
    # Pango's own <sub>/<sup> shrink by a fixed factor that looks too small on
    # a phone; a span keeps chemical formulae readable (pO2, HCO3-).
    result = result.replace("<sub>", '<span size="78%" rise="-2pt">').replace("</sub>", "</span>")
    return result.replace("<sup>", '<span size="78%" rise="4pt">').replace("</sup>", "</span>")


_PREFIXES = (("## ", "heading"), ("# ", "title"), ("- ", "bullet"),
             ("! ", "caution"), ("> ", "key"))


def parse(text):
    parts, blocks, table = [], [], None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line.startswith("|") and table is not None:
            blocks.append(table)
            table = None
        if not line:
            continue
        if line == "===":
            parts.append(blocks)
            blocks = []
            continue
        if line.startswith("|"):
            cells = [c.strip() for c in line.strip("|").split(" | ")]
            if table is None:
                table = Block("table", rows=[], line=number)
            elif len(cells) != len(table.rows[0]):
                raise SourceError("line %d: table row has %d cells, the header %d"
                                  % (number, len(cells), len(table.rows[0])))
            table.rows.append([markup(c) for c in cells])
            continue
        if line.startswith("@figure "):
            blocks.append(Block("figure", figure=line.split(None, 1)[1].strip(), line=number))
            continue
        for prefix, kind in _PREFIXES:
            if line.startswith(prefix):
                blocks.append(Block(kind, markup(line[len(prefix):].strip()), line=number))
                break
        else:
            blocks.append(Block("para", markup(line), line=number))
    if table is not None:
        blocks.append(table)
    parts.append(blocks)
    return parts
