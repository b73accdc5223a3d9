#!/usr/bin/python3
"""Write the page's font as JavaScript: a monospace font cut down to the
glyphs of code page 437 (box drawing and blocks left out, the page draws
those itself), as WOFF2 in base64 (a quarter smaller than WOFF; a browser that cannot
read it draws in its own monospace).

Usage: make_font.py FONT.ttf GLYPHS.tsv OUT.js

GLYPHS.tsv has a line "byte<TAB>U+XXXX" for each of the 256 bytes, as the
build's font_glyphs prints them from the grid's own table.
"""
import base64
import io
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def font_code_points(table_path):
    """The glyphs of code page 437 that the font has to draw."""
    points = set()
    rows = 0
    with open(table_path, encoding="ascii") as table:
        for line in table:
            point = int(line.split("\t")[1].strip()[2:], 16)
            rows += 1
            if point > 0x20 and not 0x2500 <= point <= 0x259F:
                points.add(point)
    if rows != 256:
        sys.exit(f"{table_path}: {rows} glyphs instead of 256")
    return points


def main():
    font_path, table_path, out_path = sys.argv[1:4]
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []
    options.hinting = False
    options.name_IDs = [0, 1, 2, 13, 14]  # copyright and licence kept
    # The font keeps the date of the packaged font, so the page comes out
    # the same byte for byte from the same sources.
    font = TTFont(font_path, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=font_code_points(table_path))
    subsetter.subset(font)
    data = io.BytesIO()
    subset.save_font(font, data, options)
    text = base64.b64encode(data.getvalue()).decode("ascii")
    with open(out_path, "w", encoding="ascii") as out:
        out.write("// DejaVu Sans Mono (free, see its licence in fonts-dejavu-core),\n")
        out.write("// cut down to the glyphs of code page 437.\n")
        out.write("var ZOLM_FONT = '" + text + "';\n")


if __name__ == "__main__":
    main()
