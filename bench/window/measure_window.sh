#!/usr/bin/env bash
# Measures the live window's pacing under a private Xvfb server: runs PROGRAM in a window for
# SECONDS of real time, then ends it with SIGTERM and prints what the window measured
# (VGA_WINDOW_STATS): frames presented, deadlines missed, lateness and the host's CPU time.
#
#   bench/window/measure_window.sh PROGRAM [SECONDS] [WINDOW OPTIONS...]
set -euo pipefail
program=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")"
VGA_WINDOW_STATS="$work/stats" "$program" "$@" 2>"$work/stderr" &
pid=$!
sleep "$seconds"
kill -TERM "$pid"
wait "$pid" || true
tail -n 1 "$work/stderr"
cat "$work/stats"
