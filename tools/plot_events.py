#!/usr/bin/python3
"""Draws a run's events file (--events FILE) as a PNG: per frame, the time the program worked,
the DAC entries it wrote (and read), the bytes of video memory it wrote, by the CPU and by
block transfer, and the waits it began (for the retrace or a key), against virtual time.

    plot_events.py EVENTS.tsv OUT.png [--title TEXT] [--frames A-B]... [--label TEXT]...

Each --frames A-B adds a column of the four panels for frames A to B (A- runs to the end), so
that an overview and a close look at a rhythm can stand side by side; without one, the whole
run is drawn. --label names the columns, in order. Needs python3-matplotlib
(scripts/setup.sh plots).
"""

import argparse
import csv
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
        return [{key: int(value) for key, value in row.items()} for row in reader]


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

    work, dac, video, waits = axes
    steps(work, "work_us", "tab:red", "work")
    work.axhline(FRAME_US, color="grey", linestyle=":", linewidth=1, label="one frame")
    steps(dac, "dac_writes", "tab:purple", "DAC writes")
    if any(row["dac_reads"] for row in rows):
        steps(dac, "dac_reads", "black", "DAC reads", fill=False)
    steps(video, "block_bytes_moved", "tab:blue", "block transfer")
    steps(video, "video_bytes_written", "tab:orange", "CPU")
    steps(waits, "waits", "tab:green", "waits begun")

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
    waits.set_xlabel("virtual time (s)")
    # Frame numbers along the top, each at its frame's start, for finding a frame in the file.
    work.secondary_xaxis("top", functions=(lambda s: s * FRAMES_PER_SECOND,
                                           lambda f: f / FRAMES_PER_SECOND))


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

    ylims = (max(top(["work_us"]), FRAME_US * 1.12), top(["dac_writes", "dac_reads"]),
             top(["block_bytes_moved", "video_bytes_written"]), top(["waits"]))

    figure, grid = plt.subplots(4, len(columns), figsize=(6.4 * len(columns) + 1.2, 9.4),
                                squeeze=False, sharey="row")
    for index, (chosen, label) in enumerate(columns):
        draw_column([grid[row][index] for row in range(4)], chosen, label, ylims)
    for row, name in enumerate(["work per frame (µs)", "DAC accesses", "video bytes written",
                                "waits"]):
        grid[row][0].set_ylabel(name)
        grid[row][0].legend(loc="upper left", fontsize=8, framealpha=0.9)
    if args.title:
        figure.suptitle(args.title, fontsize=13)
    figure.tight_layout()
    figure.savefig(args.png, dpi=100)


if __name__ == "__main__":
    main()
