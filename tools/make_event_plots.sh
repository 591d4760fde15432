#!/usr/bin/env bash
# Makes the plots of docs/events.md: each program run headless with --events at a fixed time of
# day and length, its events drawn by tools/plot_events.py into docs/events-<program>.png, an
# overview of the run beside a close look at its rhythm.
#
#   tools/make_event_plots.sh [BUILD_DIR]     (default: build/release)
#
# Needs the programs built and python3-matplotlib (scripts/setup.sh plots).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/event_plots.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run PROGRAM OPTIONS...: the run's events in $work/PROGRAM.tsv.
run() {
  local program=$1
  shift
  "$build/$program/$program" --headless --time 12:00:00 "$@" --events "$work/$program.tsv" \
    2>"$work/$program.err" || {
    echo "make_event_plots: $program failed: $(tail -n 1 "$work/$program.err")" >&2
    exit 1
  }
}

# Debian's python3, where python3-matplotlib is, whatever python3 comes first on the PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

plot() {
  local program=$1
  shift
  "$python" "$root/tools/plot_events.py" "$work/$program.tsv" "$root/docs/events-$program.png" "$@"
  echo "docs/events-$program.png"
}

# The still start frame for 144 retraces, then a step every 7.
run blocksmoke --frames 400
plot blocksmoke --title "blocksmoke --frames 400: the start pause, then a step every 7 retraces" \
  --frames 0-399 --label "the whole run" --frames 136-180 --label "the first steps"

# A frame of fire every retrace until Esc at frame 150; then 64 brightening passes (a read and a
# write of each of the 256 entries) and 64 darkening ones (a write each).
run cheerfire --keys esc@150f
plot cheerfire --title "cheerfire --keys esc@150f: the fire, then the 128-step fade" \
  --frames 0- --label "the whole run" --frames 144-160 --label "Esc" \
  --frames 208-224 --label "white reached, the darkening begins"

# The script to its closing line, and a key at frame 1100 to end it.
run bannershow --keys space@1100f
plot bannershow --title "bannershow --keys space@1100f: the script's pace" \
  --frames 0- --label "the whole show" --frames 515-590 --label "the colour morph"
