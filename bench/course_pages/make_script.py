#!/usr/bin/env python3
"""Writes the script that reads every page of one language's course in turn
(bench/course_pages/read_english.txt) from the built catalogue.

    bench/course_pages/make_script.py build/course/catalogues/LANGUAGE.json > read_LANGUAGE.txt
"""
import json
import math
import os
import sys

HEADER = """\
# Every course page of the {language} course read in turn, as a reader reads
# them: each menu scrolled one row before its next entry, each page dragged
# through to its end, then back. bench/memory.sh runs it with every frame
# drawn, on a phone and on an iPad, and reports the peak memory. Made by
# bench/course_pages/make_script.py from the built catalogue.
"""
DRAG = 340  # content units one drag moves a page
# The blood-gas menu shows these labels with sub- and superscripts, and a tap
# names the text shown (labelDisplayForms in the app's catalogue.cpp).
DISPLAY_FORMS = {
    "H+": "H⁺", "pO2": "pO₂", "pCO2": "pCO₂", "Na+": "Na⁺", "K+": "K⁺",
    "Cl-": "Cl⁻", "Ca++": "Ca²⁺", "sO2%": "sO₂%", "O2Hb": "O₂Hb", "HCO3-": "HCO₃⁻",
}


def main():
    catalogue = json.load(open(sys.argv[1], encoding="utf-8"))
    out = []
    w = out.append

    def next_row():
        # Moved and held still before the release: no fling, exactly one row.
        for line in ("press 160 300", "move 160 260", "wait 100", "move 160 260", "release 160 260", "wait 400"):
            w(line)

    def page(entry):
        w(f'tap "{DISPLAY_FORMS.get(entry["label"], entry["label"])}"')
        w("wait 600")
        w("expect-scene appdata.main.course_material.content")
        images = entry["content"]["images"]
        height = max(sum(i["height"] for i in images[device]) for device in ("iphone", "ipad"))
        for _ in range(math.ceil(height / DRAG)):
            w("drag 160 400 160 60 300")
            w("wait 300")
        w('tap "Back"')
        w("wait 600")

    def blood_gas(entry):
        w(f'tap "{entry["label"]}"')
        w("wait 600")
        w("expect-scene appdata.main.course_material.blood_gas")
        for i, e in enumerate(catalogue["bloodGas"]):
            if i:
                next_row()
            page(e)
        w('tap "Back"')
        w("wait 600")
        w("expect-scene appdata.main.course_material.main")

    for line in ("wait 1000", 'alert "Continue"', 'tap "Course Material"', "wait 600"):
        w(line)
    for i, entry in enumerate(catalogue["mainMenu"]):
        if i:
            next_row()
        (page if entry["scene"].endswith(".content") else blood_gas)(entry)
    language = os.path.splitext(os.path.basename(sys.argv[1]))[0].capitalize()
    sys.stdout.write(HEADER.format(language=language) + "\n".join(out) + "\n")


main()
