#!/usr/bin/python3
"""Gives a font cut down by pyftsubset a family name of its own.

The SIL Open Font License reserves the original font's names for the original:
a modified version (a subset is one) must not carry them. Every name that
carries the family is rewritten, the trademark notice (about the reserved
name) dropped, and the description, which names the font it is based on,
replaced; the copyright, the designer, the version and the licence stay.

Usage: rename-font.py INPUT OUTPUT FAMILY
Runs with the Python that Debian's fonttools belongs to (the build takes it
from pyftsubset's first line).
"""
import sys

from fontTools.ttLib import TTFont

TRADEMARK = 7
DESCRIPTION = 10


def rename(source, target, family):
    font = TTFont(source)
    names = font["name"]
    subfamily = names.getDebugName(2) or "Regular"
    version = (names.getDebugName(5) or "").replace("Version ", "")
    new_names = {
        1: family,
        3: f"{family} {subfamily} {version}",
        4: family if subfamily == "Regular" else f"{family} {subfamily}",
        6: family.replace(" ", "") + ("" if subfamily == "Regular" else "-" + subfamily),
        16: family,
        DESCRIPTION: "The printable ASCII characters of an SIL Open Font License font, "
        "cut down and renamed for Orbitrak's web page.",
    }
    kept = []
    for record in names.names:
        if record.nameID == TRADEMARK:
            continue
        if record.nameID in new_names:
            record.string = new_names[record.nameID]
        kept.append(record)
    names.names = kept
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: rename-font.py INPUT OUTPUT FAMILY")
    rename(*sys.argv[1:])
