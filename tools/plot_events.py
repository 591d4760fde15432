#!/usr/bin/python3
"""Draws a run's events file (--events FILE) as a PNG: per frame, the time the program worked,
the DAC entries it wrote (and read), the bytes of video memory it wrote, by the CPU and by
block transfer, the bytes that changed in the program's own buffers (its DOS and heap blocks),
the waits it began and the keyboard port reads, and the retrace status port reads, against
virtual time; the parts of the show (the file's phase column) are shaded and named.

    plot_events.py EVENTS.tsv OUT.png [--title TEXT] [--frames A-B]... [--label TEXT]...

Each --frames A-B adds a column of the four panels for frames A to B (A- runs to the end), so
that an overview and a close look at a rhythm can stand side by side; without one, the whole
run is drawn. --label names the columns, in order. Needs python3-matplotlib
(scripts/setup.sh plots).
"""

import argparse
import csv
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402

FRAMES_PER_SECOND = 25_175_000 * 8 / (8 * 800 * 449)  # the retrace rate, 70.086 Hz
FRAME_US = 1e6 / FRAMES_PER_SECOND


def read_rows(path):
    with open(path, newline="") as file:
        reader = csv.DictReader(file, delimiter="\t")
        needed = {"frame", "time_us", "work_us", "wait_us", "dac_writes", "dac_reads",
                  "video_bytes_written", "block_bytes_moved", "waits"}
        missing = needed - set(reader.fieldnames or [])
        if missing:
            sys.exit(f"plot_events: {path} has no column {', '.join(sorted(missing))}")
        return [{key: value if key == "phase" else int(value) for key, value in row.items()}
                for row in reader]


def block_names(rows):
    """The program's blocks, named by their columns: dos1, heap1, heap2, ..."""
    return [key[: -len("_bytes_changed")] for key in rows[0] if key.endswith("_bytes_changed")]


def phase_spans(rows):
    """(first edge index, last edge index, name) for each run of frames of one part. A part is
    a phase's words before its comma; where a column holds more than 12 of them, the counts
    are left out, so that blocksmoke's steps read as one part, "step k of 200"."""
    if "phase" not in rows[0]:
        return []

    def part(row, plain):
        words = row["phase"].split(",")[0]
        return re.sub(r"\d+(?= of)", "k", words) if plain else words

    for plain in (False, True):
        spans = []
        for index, row in enumerate(rows):
            name = part(row, plain)
            if spans and spans[-1][2] == name:
                spans[-1][1] = index + 1
            else:
                spans.append([index, index + 1, name])
        if len(spans) <= 12:
            break
    return spans


def frame_range(text):
    first, dash, last = text.partition("-")
    if not dash or not first.isdigit() or (last and not last.isdigit()):
        raise argparse.ArgumentTypeError(f"'{text}' is not A-B or A-")
    return int(first), int(last) if last else None


def draw_column(axes, rows, label, shared_ylim):
    # A row's time is the end of its frame, which began where the row before ended (the first
    # one a frame's length, work and wait, before): each value is drawn over its own frame.
    first = rows[0]
    edges = [(first["time_us"] - first["work_us"] - first["wait_us"]) / 1e6]
    edges += [row["time_us"] / 1e6 for row in rows]

    def steps(ax, key, colour, name, fill=True):
        values = [row[key] for row in rows]
        if fill:
            ax.stairs(values, edges, color=colour, fill=True, alpha=0.3)
        ax.stairs(values, edges, color=colour, linewidth=1.1, label=name,
                  linestyle="-" if fill else "--")

    work, dac, video, buffers, waits, status = axes
    steps(work, "work_us", "tab:red", "work")
    work.axhline(FRAME_US, color="grey", linestyle=":", linewidth=1, label="one frame")
    steps(dac, "dac_writes", "tab:purple", "DAC writes")
    if any(row["dac_reads"] for row in rows):
        steps(dac, "dac_reads", "black", "DAC reads", fill=False)
    steps(video, "block_bytes_moved", "tab:blue", "by block transfer")
    steps(video, "video_bytes_written", "tab:orange", "by the CPU")
    colours = ["tab:brown", "tab:cyan", "tab:olive", "tab:pink"]
    for index, name in enumerate(block_names(rows)):
        steps(buffers, f"{name}_bytes_changed", colours[index % len(colours)], f"{name} changed")
    if not block_names(rows):
        buffers.text(0.5, 0.5, "no buffers of its own: it draws in video memory",
                     transform=buffers.transAxes, ha="center", va="center", color="grey")
    steps(waits, "waits", "tab:green", "waits begun")
    steps(waits, "keyboard_reads", "tab:blue", "keyboard port reads", fill=False)
    steps(status, "status_reads", "tab:gray", "status port reads")

    work.set_title(label, fontsize=11)
    for ax, ylim in zip(axes, shared_ylim):
        ax.set_ylim(0, ylim)
        ax.yaxis.set_major_locator(MaxNLocator(nbins=5, integer=True))
        ax.grid(True, alpha=0.3)
        ax.set_xlim(edges[0] - 0.01 * (edges[-1] - edges[0]), edges[-1])
        # A close look shows where each frame begins.
        if len(rows) <= 120:
            for edge in edges:
                ax.axvline(edge, color="grey", linewidth=0.4, alpha=0.35)
    # The parts of the show: every other one shaded, each named at the top.
    for number, (first, last, name) in enumerate(phase_spans(rows)):
        for ax in axes:
            if number % 2 == 1:
                ax.axvspan(edges[first], edges[last], color="tab:blue", alpha=0.06, linewidth=0)
        if edges[last] - edges[first] >= 0.012 * (edges[-1] - edges[0]):
            work.text(edges[first], shared_ylim[0] * 0.97, " " + name, rotation=90, va="top",
                      ha="left", fontsize=7, color="dimgrey", clip_on=True)
    status.set_xlabel("virtual time (s)")
    # Frame numbers along the top, each at its frame's start, for finding a frame in the file.
    top_axis = work.secondary_xaxis("top", functions=(lambda s: s * FRAMES_PER_SECOND,
                                                      lambda f: f / FRAMES_PER_SECOND))
    top_axis.set_xlabel("frame", fontsize=8)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("events")
    parser.add_argument("png")
    parser.add_argument("--title", default=None)
    parser.add_argument("--frames", type=frame_range, action="append", default=[])
    parser.add_argument("--label", action="append", default=[])
    args = parser.parse_args()

    rows = read_rows(args.events)
    if not rows:
        sys.exit(f"plot_events: {args.events} holds no frame")
    windows = args.frames or [(rows[0]["frame"], None)]
    columns = []
    for index, (first, last) in enumerate(windows):
        chosen = [row for row in rows
                  if row["frame"] >= first and (last is None or row["frame"] <= last)]
        if not chosen:
            sys.exit(f"plot_events: no frame of {args.events} lies in {first}-{last or ''}")
        shown_last = chosen[-1]["frame"]
        label = args.label[index] if index < len(args.label) else ""
        columns.append((chosen, f"{label} (frames {first}-{shown_last})".strip()))

    # The same scale in every column, so that a close look reads like the overview.
    def top(key_list):
        peak = max(max(row[key] for key in key_list) for chosen, _ in columns for row in chosen)
        return max(peak, 1) * 1.12

    changed = [f"{name}_bytes_changed" for name in block_names(rows)]
    ylims = (max(top(["work_us"]), FRAME_US * 1.12), top(["dac_writes", "dac_reads"]),
             top(["block_bytes_moved", "video_bytes_written"]), top(changed) if changed else 1,
             top(["waits", "keyboard_reads"]), top(["status_reads"]))

    panels = len(ylims)
    figure, grid = plt.subplots(panels, len(columns), figsize=(6.4 * len(columns) + 1.4, 13.5),
                                squeeze=False, sharey="row")
    for index, (chosen, label) in enumerate(columns):
        draw_column([grid[row][index] for row in range(panels)], chosen, label, ylims)
    for row, name in enumerate(["work (µs per frame)", "DAC entries per frame",
                                "video memory\n(bytes written per frame)",
                                "own buffers\n(bytes changed per frame)",
                                "waits begun, key reads\n(per frame)",
                                "status port reads\n(per frame)"]):
        grid[row][0].set_ylabel(name, fontsize=9)
        if grid[row][0].get_legend_handles_labels()[0]:
            grid[row][0].legend(loc="upper left", fontsize=8, framealpha=0.9)
    if args.title:
        figure.suptitle(args.title, fontsize=13)
    figure.tight_layout()
    figure.savefig(args.png, dpi=100)


if __name__ == "__main__":
    main()
