#!/usr/bin/env bash
# Measures what the terminal front-end sends: a program played live in a tmux pane of a private
# server, RUNS times, each for SECONDS of virtual time, with the figures of VGA_TERMINAL_STATS.
#
#   bench/terminal/measure_terminal.sh PROGRAM [RUNS] [SECONDS] [COLUMNS] [ROWS] [OPTIONS...]
#
# Defaults: 5 runs of 10 s in 160 x 50, the default mode (COLORTERM=truecolor: half blocks).
# Prints per run and then min/median/max: bytes written a second, frames shown a second and
# frames left out.
set -euo pipefail
program=$(realpath "$1")
runs=${2:-5}
seconds=${3:-10}
columns=${4:-160}
rows=${5:-50}
shift $(($# < 5 ? $# : 5))
work=$(mktemp -d)
socket="vga_measure_$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for run in $(seq "$runs"); do
  stats=$work/stats_$run
  command=$(printf '%q ' "$program" --terminal --seconds "$seconds" --time 12:34:56.78 "$@")
  tmux -L "$socket" -f /dev/null new-session -d -s "run$run" -x "$columns" -y "$rows" \
    "COLORTERM=truecolor VGA_TERMINAL_STATS=$stats $command 2>$work/stderr_$run; touch $work/done_$run; sleep 600"
  for _ in $(seq $((seconds * 20 + 200))); do
    [ -e "$work/done_$run" ] && break
    sleep 0.05
  done
  [ -s "$stats" ] || { echo "run $run wrote no figures: $(cat "$work/stderr_$run")" >&2; exit 1; }
  tmux -L "$socket" kill-session -t "run$run" 2>/dev/null || true
  awk -v run="$run" '
    /^bytes:/ { bytes = $2 } /^seconds:/ { s = $2 } /^shown:/ { shown = $2 } /^dropped:/ { dropped = $2 }
    END { printf "run %d: %.0f bytes/s, %.1f frames shown/s, %d left out, %.2f s\n", run, bytes / s, shown / s, dropped, s }
  ' "$stats" | tee -a "$work/summary"
done
summarise() {  # summarise FIELD NAME
  awk -v field="$1" '{ print $field }' "$work/summary" | sort -g |
    awk -v name="$2" '{ v[NR] = $1 } END {
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s: min %s, median %s, max %s\n", name, v[1], median, v[NR] }'
}
echo "$(basename "$program") in ${columns} x ${rows}, $runs runs of $seconds s:"
summarise 3 "bytes/s"
summarise 5 "frames shown/s"
