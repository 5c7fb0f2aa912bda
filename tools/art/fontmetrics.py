"""Advance widths of the fonts the word pictures use, read straight from the
font files (TrueType, OpenType and collections), so that a template can fit a
text into a box in every language before rsvg lays it out.

Only the horizontal advances are read (cmap + hmtx); kerning is ignored, which
is why callers keep a small safety margin. Fonts are located with fc-match,
the same lookup that rsvg's text layout uses.
"""
import functools
import struct
import subprocess


class FontFile:
    def __init__(self, path, index=0):
        with open(path, "rb") as f:
            self.data = f.read()
        offset = 0
        if self.data[:4] == b"ttcf":
            count = struct.unpack_from(">I", self.data, 8)[0]
            if index >= count:
                raise ValueError(f"{path}: face {index} of {count}")
            offset = struct.unpack_from(">I", self.data, 12 + 4 * index)[0]
        self.tables = {}
        num_tables = struct.unpack_from(">H", self.data, offset + 4)[0]
        for i in range(num_tables):
            tag, _, toff, tlen = struct.unpack_from(">4sIII", self.data, offset + 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (toff, tlen)
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack_from(">H", self.data, head + 18)[0]
        hhea = self.tables["hhea"][0]
        self.num_hmetrics = struct.unpack_from(">H", self.data, hhea + 34)[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        count = struct.unpack_from(">H", self.data, base + 2)[0]
        best = None
        for i in range(count):
            pid, eid, off = struct.unpack_from(">HHI", self.data, base + 4 + 8 * i)
            fmt = struct.unpack_from(">H", self.data, base + off)[0]
            rank = {12: 2, 4: 1}.get(fmt, 0) if pid in (0, 3) else 0
            if rank and (best is None or rank > best[0]):
                best = (rank, base + off, fmt)
        if best is None:
            raise ValueError("no Unicode cmap")
        _, at, fmt = best
        mapping = {}
        if fmt == 12:
            groups = struct.unpack_from(">I", self.data, at + 12)[0]
            for g in range(groups):
                start, end, glyph = struct.unpack_from(">III", self.data, at + 16 + 12 * g)
                for cp in range(start, end + 1):
                    mapping[cp] = glyph + cp - start
        else:
            segs = struct.unpack_from(">H", self.data, at + 6)[0] // 2
            ends = struct.unpack_from(f">{segs}H", self.data, at + 14)
            starts = struct.unpack_from(f">{segs}H", self.data, at + 16 + 2 * segs)
            deltas = struct.unpack_from(f">{segs}h", self.data, at + 16 + 4 * segs)
            ro_at = at + 16 + 6 * segs
            ranges = struct.unpack_from(f">{segs}H", self.data, ro_at)
            for s in range(segs):
                for cp in range(starts[s], ends[s] + 1):
                    if cp == 0xFFFF:
                        continue
                    if ranges[s] == 0:
                        glyph = (cp + deltas[s]) & 0xFFFF
                    else:
                        addr = ro_at + 2 * s + ranges[s] + 2 * (cp - starts[s])
                        glyph = struct.unpack_from(">H", self.data, addr)[0]
                        if glyph:
                            glyph = (glyph + deltas[s]) & 0xFFFF
                    if glyph:
                        mapping[cp] = glyph
        return mapping

    def advance(self, codepoint):
        """Advance of one character in em units (0 for a missing glyph)."""
        glyph = self.cmap.get(codepoint)
        if glyph is None:
            return 0.0
        hmtx = self.tables["hmtx"][0]
        g = min(glyph, self.num_hmetrics - 1)
        return struct.unpack_from(">H", self.data, hmtx + 4 * g)[0] / self.units_per_em

    def has(self, codepoint):
        return codepoint in self.cmap


@functools.lru_cache(maxsize=None)
def locate(family, bold):
    pattern = f"{family}:bold" if bold else f"{family}:regular"
    out = subprocess.run(["fc-match", "-f", "%{family}|%{file}|%{index}", pattern],
                         check=True, capture_output=True, text=True).stdout
    found_family, path, index = out.rsplit("|", 2)
    if family.lower() not in found_family.lower():
        raise RuntimeError(f"font '{family}' is not installed (fc-match gave '{found_family}')")
    return path, int(index)


@functools.lru_cache(maxsize=None)
def font(family, bold):
    path, index = locate(family, bold)
    return FontFile(path, index)


def text_width(text, family, size, bold=False, letter_spacing=0.0):
    """Width of one line of text in the units of `size`."""
    f = font(family, bold)
    missing = [c for c in text if not f.has(ord(c)) and not c.isspace()]
    if missing:
        raise RuntimeError(f"'{family}' has no glyph for {''.join(missing)!r} in {text!r}")
    width = sum(f.advance(ord(c)) for c in text) * size
    return width + letter_spacing * max(len(text) - 1, 0)
