#!/usr/bin/python3
"""Checks the built course tree against the nine catalogues the app loads.

For every page image of every catalogue: both of its served files exist
("iphone": plain and @2x, "ipad": @2x and @4x), decode as PNG, are the
folder's width x scale wide and the catalogue height x scale high (within a
pixel). The English heights are held to the table the course was designed
for, written out here on its own so that a slip in course/pages.json shows.
And every image is full: the white band at its bottom is at most BLANK_BAND
units, the last image of a page its closing margin more, so that a page
neither ends in white nor has a white gap where its images meet.

    course_tree_check.py --tree SERVED --catalogues DIR
"""
import argparse
import json
import multiprocessing
import os
import sys

from PIL import Image

LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese",
             "spanish", "japanese", "chinese"]
SCALES = {"iphone": (1, 2), "ipad": (2, 4)}
WIDTHS = {"iphone": 320, "ipad": 364}
BLANK_BAND = 24
CLOSING_MARGIN = {"iphone": 14, "ipad": 14 * 1.17}

# Label: iphone heights / ipad heights, top to bottom.
ENGLISH = """
Introduction: 1121 / 1344
Collection Devices: 1048 / 1256
Anticoagulant: 920 1166 / 1104 1398
Sample Site: 1082 / 1297
Patient Preparation: 683 / 814
Sample Collection: 1048 1146 / 1254 1377
Sample Mixing: 507 / 607
Sample Treatment and Transport: 1067 1182 / 1275 1422
Immediate Pre-Analysis: 1056 / 1265
Summary: 1484 / 1778
Terms of Use: 1584 1207 1258 / 1908 1448 1533
Introduction: 963 823 / 1136 1008
pH: 609 / 729
H+: 669 / 802
pO2: 921 / 1103
pCO2: 981 / 1176
Na+: 884 / 1059
K+: 920 / 1103
Cl-: 863 / 1035
Ca++: 974 / 1168
Glu: 914 / 1096
Lac: 901 / 1080
ctHb: 988 / 1184
sO2%: 1043 / 1250
O2Hb: 941 / 1127
HHb: 782 / 937
COHb: 836 / 1002
MetHb: 935 / 1121
SulfHb: 737 / 884
Bilirubin: 882 / 1057
Hct: 809 / 970
HCO3-: 988 / 1184
BE: 781 / 936
Urea: 899 / 1077
"""


def english_table():
    rows = []
    for line in ENGLISH.strip().splitlines():
        label, heights = line.rsplit(": ", 1)
        phone, pad = heights.split(" / ")
        rows.append((label, [int(h) for h in phone.split()], [int(h) for h in pad.split()]))
    return rows


def served_names(img, folder):
    prefix = "images/course_material/"
    assert img.startswith(prefix), img
    local = "course-material/" + img[len(prefix):]
    stem = local[:-len(".png")]
    return [(stem + ("" if s == 1 else "@%dx" % s) + ".png", s) for s in SCALES[folder]]


def blank_rows(im):
    """Rows of (near) white at the bottom of the image."""
    grey = im.convert("L")
    w, h = grey.size
    # Anti-aliased edges of the last text are ink too: anything below 250.
    for y in range(h - 1, -1, -1):
        if grey.crop((0, y, w, y + 1)).getextrema()[0] < 250:
            return h - 1 - y
    return h


def check_file(job):
    path, want_w, want_h, band_limit, scale = job
    if not os.path.isfile(path):
        return "missing: " + path
    try:
        with Image.open(path) as im:
            im.load()
            w, h = im.size
            if im.format != "PNG":
                return "not a PNG: " + path
            band = blank_rows(im) / scale if band_limit is not None else 0
    except Exception as e:  # any decoding failure is the finding
        return "does not decode: %s (%s)" % (path, e)
    if w != want_w or abs(h - want_h) > 1:
        return "%s is %dx%d, the catalogue says %dx%d" % (path, w, h, want_w, want_h)
    if band_limit is not None and band > band_limit:
        return "%s ends in %.0f units of white, more than %.0f" % (path, band, band_limit)
    return None


def page_entries(catalogue):
    for menu in ("mainMenu", "bloodGas"):
        for entry in catalogue[menu]:
            if "content" in entry:
                yield entry


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tree", required=True)
    ap.add_argument("--catalogues", required=True)
    args = ap.parse_args()
    served = os.path.join(args.tree, "apps", "oxyra")
    problems, jobs = [], []
    for lang in LANGUAGES:
        with open(os.path.join(args.catalogues, lang + ".json"), encoding="utf-8") as f:
            catalogue = json.load(f)
        if len(catalogue["mainMenu"]) != 12 or len(catalogue["bloodGas"]) != 23:
            problems.append("%s: the menus have %d and %d entries, not 12 and 23"
                            % (lang, len(catalogue["mainMenu"]), len(catalogue["bloodGas"])))
        entries = list(page_entries(catalogue))
        if lang == "english":
            for entry, (label, phone, pad) in zip(entries, english_table()):
                got = ([i["height"] for i in entry["content"]["images"]["iphone"]],
                       [i["height"] for i in entry["content"]["images"]["ipad"]])
                if entry["label"] != label or got != (phone, pad):
                    problems.append("english %s: heights %s, the design says %s %s"
                                    % (entry["label"], got, phone, pad))
        count = 0
        for entry in entries:
            for folder in ("iphone", "ipad"):
                images = entry["content"]["images"][folder]
                for i, image in enumerate(images):
                    if image["width"] != WIDTHS[folder] or "/%s/%s/" % (folder, lang) not in image["img"]:
                        problems.append("%s: bad catalogue image %s" % (lang, image))
                    count += folder == "iphone"
                    band = BLANK_BAND + (CLOSING_MARGIN[folder] if i == len(images) - 1 else 0)
                    for k, (name, scale) in enumerate(served_names(image["img"], folder)):
                        # The blank band is measured on the smaller file of the two.
                        jobs.append((os.path.join(served, name), WIDTHS[folder] * scale,
                                     image["height"] * scale, band if k == 0 else None, scale))
        if count != 40:
            problems.append("%s: %d page images, not 40" % (lang, count))
    with multiprocessing.Pool() as pool:
        problems += [p for p in pool.map(check_file, jobs, chunksize=8) if p]
    for p in problems:
        print("course tree: " + p, file=sys.stderr)
    print("course tree: %d files checked, %d problems" % (len(jobs), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
