#!/usr/bin/env python3
"""Runs blocksmoke's benchmark and prints each result as a ratio to the serial floor.

The smoke filter is one chain through its running value, so BM_SerialFloor (the same recurrence
over the same offsets, reading one byte a pixel) is the reference; it is measured in the same
run, and the medians of the repetitions are compared.

    python3 tools/blocksmoke_bench_ratios.py [build/blocksmoke] [repetitions]
"""

import json
import subprocess
import sys
from pathlib import Path

build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/blocksmoke")
repetitions = sys.argv[2] if len(sys.argv) > 2 else "9"
binary = build / "bench" / "blocksmoke" / "blocksmoke_bench"
report = json.loads(subprocess.run(
    [str(binary), "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
     "--benchmark_report_aggregates_only=true",
     # Repetitions of the benchmarks take turns, so a change in the machine's load falls on all
     # of them alike.
     "--benchmark_enable_random_interleaving=true"],
    check=True, capture_output=True, text=True).stdout)
medians = {b["run_name"]: b["real_time"] for b in report["benchmarks"]
           if b.get("aggregate_name") == "median"}
floor = medians["BM_SerialFloor"]
for name, time in sorted(medians.items(), key=lambda item: item[0] != "BM_SerialFloor"):
    print(f"{name:34} {time / 1000:9.1f} us   {time / floor:5.2f} x floor")
