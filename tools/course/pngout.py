"""Writes a Cairo RGB24 surface as a small PNG.

An image of at most 256 colours is written as a palette PNG, which is
lossless. A page of text has about a thousand colours, nearly all of them
rare blends at the edges of glyphs; its 256-colour palette is about a third of
the RGB file's size, and it is kept only when the mean difference from the
drawn page stays under MAX_MEAN_ERROR (of 255), where no eye sees it. Anything
else (a figure with gradients) is written as RGB. The file is written beside
its name and moved into place, so an interrupted build never leaves a partial
image under a served name.
"""
import os

from PIL import Image, ImageChops, ImageStat

MAX_MEAN_ERROR = 0.25


def _image(surface):
    w, h = surface.get_width(), surface.get_height()
    data = bytes(surface.get_data())
    return Image.frombuffer("RGB", (w, h), data, "raw", "BGRX", surface.get_stride(), 1)


def _palette_exact(img):
    colours = img.getcolors(256)
    if colours is None:
        return None
    palette = Image.new("P", (1, 1))
    flat = []
    for _, rgb in colours:
        flat.extend(rgb)
    flat.extend(flat[-3:] * (256 - len(colours)))
    palette.putpalette(flat)
    # Every pixel's colour is in the palette, so the nearest entry is itself.
    return img.quantize(palette=palette, dither=Image.Dither.NONE)


def _palette_close(img):
    quantized = img.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    error = ImageStat.Stat(ImageChops.difference(img, quantized.convert("RGB"))).mean
    return quantized if max(error) < MAX_MEAN_ERROR else None


def write(surface, path):
    img = _image(surface)
    exact = _palette_exact(img) or _palette_close(img)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = "%s.tmp-%d" % (path, os.getpid())
    (exact or img).save(tmp, "PNG", optimize=False, compress_level=9)
    os.replace(tmp, path)
