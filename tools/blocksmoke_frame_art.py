#!/usr/bin/env python3
"""Draws blocksmoke's 200-frame cell animation as text art.

Writes blocksmoke/frame_table_art.inc: strips of frames side by side, each frame 10 rows of 16
cells ('#' lit, '.' empty), under a line naming the frames of each column ("15-17" for a frame
held over three steps). The program turns that art into its frame table at compile time, so the
art file is what is compiled; this script is how it was drawn. Run it from the repository's top
and commit the result with it:

    python3 tools/blocksmoke_frame_art.py

Block letters are three cells wide and seven tall, one empty column apart.
"""

import random
import sys
from pathlib import Path

ROWS, COLUMNS, FRAMES = 10, 16, 200
FRAMES_PER_STRIP = 5

FONT = {
    "A": [".#.", "#.#", "#.#", "###", "#.#", "#.#", "#.#"],
    "E": ["###", "#..", "#..", "###", "#..", "#..", "###"],
    "H": ["#.#", "#.#", "#.#", "###", "#.#", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "O": ["###", "#.#", "#.#", "#.#", "#.#", "#.#", "###"],
    "R": ["##.", "#.#", "#.#", "##.", "#.#", "#.#", "#.#"],
    "S": [".##", "#..", "#..", ".#.", "..#", "..#", "##."],
    "T": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", ".#."],
    "U": ["#.#", "#.#", "#.#", "#.#", "#.#", "#.#", "###"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#.", ".#.", ".#."],
}


def word_cells(word, row, column):
    cells = set()
    for k, letter in enumerate(word):
        for r, line in enumerate(FONT[letter]):
            for c, mark in enumerate(line):
                if mark == "#":
                    cells.add((row + r, column + 4 * k + c))
    return cells


def shifted(cells, dr, dc):
    return {(r + dr, c + dc) for r, c in cells}


def clipped(cells):
    return frozenset((r, c) for r, c in cells if 0 <= r < ROWS and 0 <= c < COLUMNS)


def art_cells(lines, row, column):
    return {(row + r, column + c) for r, line in enumerate(lines)
            for c, mark in enumerate(line) if mark == "#"}


def hline(row, first, last):
    return {(row, c) for c in range(first, last + 1)}


def vline(column, first, last):
    return {(r, column) for r in range(first, last + 1)}


def draw_frames():
    frames = [frozenset()] * FRAMES

    # 1-17: the pair "OH" drawn cell by cell, the O's left side first, from the bottom up.
    o_cells = word_cells("O", 0, 1)
    h_cells = word_cells("H", 0, 5)
    order = [(6, 1), (5, 1), (4, 1), (3, 1), (2, 1), (1, 1), (0, 1), (0, 2), (0, 3), (1, 3),
             (2, 3), (3, 3), (4, 3), (5, 3), (6, 3), (6, 2),
             (6, 5), (5, 5), (4, 5), (3, 5), (2, 5), (1, 5), (0, 5), (3, 6),
             (3, 7), (2, 7), (4, 7), (1, 7), (5, 7), (0, 7), (6, 7)]
    assert set(order) == o_cells | h_cells and len(order) == 31
    lit_after = {1: 1, 2: 2, 3: 3, 4: 4, 5: 6, 6: 8, 7: 11, 8: 14, 9: 16, 10: 19, 11: 22,
                 12: 24, 13: 27, 14: 30, 15: 31, 16: 31, 17: 31}
    for frame, count in lit_after.items():
        frames[frame] = clipped(order[:count])
    # 18-20: the O drops out through the bottom, the H slides out to the right.
    for k, frame in enumerate((18, 19, 20), start=1):
        frames[frame] = clipped(shifted(o_cells, 3 * k, 0) | shifted(h_cells, 0, 3 * k))

    # 23-37: short strokes that wander about and vanish.
    strokes = [
        {(4, 7)},
        hline(4, 6, 8),
        hline(4, 5, 9),
        hline(4, 5, 9) | vline(7, 3, 5),
        hline(4, 5, 9) | vline(7, 2, 6),
        {(2, 5), (3, 6), (4, 7), (5, 8), (6, 9), (6, 5), (5, 6), (3, 8), (2, 9)},
        vline(3, 1, 6) | vline(11, 3, 8),
        vline(2, 2, 7) | vline(12, 2, 7),
        hline(1, 2, 7) | hline(8, 8, 13),
        hline(2, 3, 8) | hline(7, 7, 12),
        hline(3, 4, 9) | hline(6, 6, 11),
        hline(4, 5, 10) | hline(5, 5, 10),
        hline(4, 6, 9) | hline(5, 6, 9),
        {(4, 7), (4, 8), (5, 7)},
        {(5, 8)},
    ]
    for frame, cells in enumerate(strokes, start=23):
        frames[frame] = clipped(cells)

    # 46-60: "HEY" jumps about; 61-66: it breaks up and re-forms as "YOU".
    hey = word_cells("HEY", 0, 0)
    jumps = [(1, 2), (0, 5), (3, 0), (2, 4), (0, 1), (3, 5), (1, 3), (2, 0), (0, 4), (3, 2),
             (1, 5), (2, 1), (0, 3), (3, 4), (1, 2)]
    for frame, (dr, dc) in enumerate(jumps, start=46):
        frames[frame] = clipped(shifted(hey, dr, dc))
    start = sorted(shifted(hey, 1, 2))
    target = sorted(word_cells("YOU", 1, 2))
    rng = random.Random(61)
    pairs = [(start[k * len(start) // len(target)], goal) for k, goal in enumerate(target)]
    for frame, (t, scatter) in zip(range(61, 67), [(0.0, 1), (0.2, 2), (0.45, 2), (0.7, 2),
                                                   (0.9, 1), (1.0, 0)]):
        cells = set()
        for (r0, c0), (r1, c1) in pairs:
            r = round(r0 + (r1 - r0) * t) + rng.randint(-scatter, scatter)
            c = round(c0 + (c1 - c0) * t) + rng.randint(-scatter, scatter)
            cells.add((r, c))
        frames[frame] = clipped(cells)
    frames[66] = clipped(target)

    # 67-99: the four words, one at a time, with their holds and gaps.
    for frame in range(67, 75):
        frames[frame] = clipped(word_cells("RITA", 1, 0))
    for frame in range(76, 84):
        frames[frame] = clipped(word_cells("SAY", 1, 2))
    for frame in range(87, 94):
        frames[frame] = clipped(word_cells("YES", 1, 2))
    to = word_cells("TO", 1, 4)
    frames[94] = clipped(to - {(7, 9), (7, 10), (6, 10), (1, 9)})  # the O not yet closed
    for frame in range(95, 100):
        frames[frame] = clipped(to)

    # 100: a ring.
    frames[100] = clipped(art_cells(["..###..",
                                     ".#...#.",
                                     "#.....#",
                                     "#.....#",
                                     "#.....#",
                                     ".#...#.",
                                     "..###.."], 1, 4))

    # 103-114: a heart built up from its point, row by row, then held.
    heart = [".###.###.",
             "#########",
             "#########",
             ".#######.",
             ".#######.",
             "..#####..",
             "...###...",
             "....#...."]
    top = 1
    full_heart = art_cells(heart, top, 3)
    for frame, rows_from_bottom in zip(range(103, 110), range(1, 8)):
        frames[frame] = clipped({(r, c) for r, c in full_heart if r >= top + 8 - rows_from_bottom})
    frames[109] = frames[109] - {(top + 1, 7)}  # the cleft, filled with the top row
    for frame in range(110, 115):
        frames[frame] = clipped(full_heart)

    # 120-199: small strokes and single cells drifting over the grid.
    rng = random.Random(120)
    shapes = [{(0, 0)}, {(0, 0), (0, 1)}, {(0, 0), (1, 0)}, {(0, 0), (1, 1)},
              {(0, 0), (0, 1), (0, 2)}, {(0, 0), (1, 0), (2, 0)}]

    def new_drifter():
        shape = rng.choice(shapes)
        return {"shape": shape, "r": rng.randint(0, ROWS - 1), "c": rng.randint(0, COLUMNS - 1),
                "dr": rng.choice((-1, 0, 0, 1)), "dc": rng.choice((-1, 1)),
                "life": rng.randint(4, 12)}

    drifters = [new_drifter() for _ in range(2)]
    for frame in range(120, 200):
        cells = set()
        for d in drifters:
            cells |= shifted(d["shape"], d["r"], d["c"])
        frames[frame] = clipped(cells)
        for d in drifters:
            d["r"] += d["dr"]
            d["c"] += d["dc"]
            d["life"] -= 1
        drifters = [d for d in drifters if d["life"] > 0 and
                    -2 <= d["r"] < ROWS and -2 <= d["c"] < COLUMNS]
        while len(drifters) < 2:
            drifters.append(new_drifter())
    return frames


def render(frames):
    runs = []  # (first, last, cells)
    for k, cells in enumerate(frames):
        if runs and runs[-1][2] == cells:
            runs[-1] = (runs[-1][0], k, cells)
        else:
            runs.append((k, k, cells))
    out = []
    for s in range(0, len(runs), FRAMES_PER_STRIP):
        strip = runs[s:s + FRAMES_PER_STRIP]
        names = [str(a) if a == b else f"{a}-{b}" for a, b, _ in strip]
        out.append("frames " + " ".join(names))
        for r in range(ROWS):
            out.append(" ".join("".join("#" if (r, c) in cells else "." for c in range(COLUMNS))
                                for _, _, cells in strip))
        out.append("")
    return "\n".join(out)


def main():
    frames = draw_frames()
    art = render(frames)
    path = Path("blocksmoke/frame_table_art.inc")
    path.write_text(
        "// blocksmoke's cell animation, drawn by tools/blocksmoke_frame_art.py. Each column is\n"
        "// one frame of 16 x 10 cells ('#' lit); \"15-17\" names a frame held for three steps.\n"
        "R\"(\n" + art + ")\"\n")
    counts = [len(f) for f in frames]
    print("lit cells per frame:", counts, file=sys.stderr)


if __name__ == "__main__":
    main()
