#!/usr/bin/env python3
"""Draws blocksmoke's 105 x 49 logo as text art.

Two bold green letters, each ringed by a dark-red band with a black line on either side, on a
light-blue cloud of overlapping discs. Writes blocksmoke/logo_image_art.inc, one character a
pixel:  '.' transparent (0), 'r' dark red (128), '#' black (129), 'g' green (130),
'o' light blue (131). The program turns the art into its LogoImage at compile time; the art file
is what is compiled and this script is how it was drawn. Run it from the repository's top:

    python3 tools/blocksmoke_logo_art.py
"""

import math
import sys
from pathlib import Path

WIDTH, HEIGHT = 105, 49
STROKE = 3.6          # half the thickness of a letter's strokes
LINE, BAND = 1.0, 3.0  # black line, red band, black line around each letter

# Letters as strokes: line segments (x0, y0, x1, y1) drawn with round ends, in pixel units.
# The second letter stands three pixels higher than the first, so that only its outline
# reaches the top row.
LETTERS = [
    [(19, 12.5, 19, 38), (21.5, 27, 35, 12.5), (25, 24.5, 36.5, 38)],  # K
    [(68.5, 8.2, 56.5, 38), (69.5, 8.2, 81.5, 38), (61.5, 28, 76.5, 28)],  # A
]
# The cloud: discs (x, y, radius) behind the letters; the lowest one just reaches the last row.
DISCS = [(10, 35, 9.5), (24, 30, 13), (40, 36, 11), (54, 30, 12), (68, 36, 11.5),
         (84, 30, 13), (97, 36, 7.5), (47.5, 40.0, 9.2)]

CODES = {0: ".", 128: "r", 129: "#", 130: "g", 131: "o"}


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    # The nearest letter decides; its outline is drawn over the cloud.
    d = min(segment_distance(cx, cy, *s) for letter in LETTERS for s in letter) - STROKE
    if d <= 0:
        return 130
    if d <= LINE:
        return 129
    if d <= LINE + BAND:
        return 128
    if d <= LINE + BAND + LINE:
        return 129
    if any(math.hypot(cx - dx, cy - dy) <= r for dx, dy, r in DISCS):
        return 131
    return 0


def main():
    image = [[pixel(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    top = [x for x in range(WIDTH) if image[0][x] != 0]
    bottom = [x for x in range(WIDTH) if image[HEIGHT - 1][x] != 0]
    print("row 0:", top, {image[0][x] for x in top}, file=sys.stderr)
    print("row 48:", bottom, {image[HEIGHT - 1][x] for x in bottom}, file=sys.stderr)
    art = "\n".join("".join(CODES[v] for v in row) for row in image)
    Path("blocksmoke/logo_image_art.inc").write_text(
        "// blocksmoke's logo, drawn by tools/blocksmoke_logo_art.py: 105 x 49 pixels, '.' clear,\n"
        "// 'r' dark red (128), '#' black (129), 'g' green (130), 'o' light blue (131).\n"
        "R\"(\n" + art + "\n)\"\n")


if __name__ == "__main__":
    main()
