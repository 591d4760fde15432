#!/usr/bin/env bash
# What each kind and quality of --video costs and gives, on a headless cheerfire run (the fire
# is the hardest picture the programs make): how fast the export runs, against ffmpeg alone
# encoding the very same frames from a file (the export's own cost is the difference), how big
# the file is, and how far from the frame's PNG ffmpeg and mpv show it.
#
#   measure_video.sh [CHEERFIRE] [RUNS] [SECONDS]
#
# CHEERFIRE defaults to build/release/cheerfire/cheerfire, RUNS to 5, SECONDS to 10. The two
# commands of a kind run in turn, round by round, so that a drift in the machine's speed falls on
# both alike; a first round captures ffmpeg's frames and arguments and is not counted. The error
# columns are the mean absolute difference, of 255, at frames 350 and 690, read with
# Debian's python3-numpy and python3-pil (scripts/setup.sh plots).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/release/cheerfire/cheerfire}
runs=${2:-5}
seconds=${3:-10}
kinds=(draft.mp4 good.mp4 best.mp4 share.mp4 draft.webm good.webm best.webm share.webm
  lossless.mkv lossless.webm clip.gif clip.apng)

work=$(mktemp -d "${TMPDIR:-/tmp}/measure_video.XXXXXX")
trap 'rm -rf "$work"' EXIT
ffmpeg=$(command -v ffmpeg)

# An ffmpeg in front of the real one that keeps what the export gave it.
mkdir "$work/bin"
cat >"$work/bin/ffmpeg" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"\$VGA_BENCH_ARGS"
tee "\$VGA_BENCH_FEED" | "$ffmpeg" "\$@"
EOF
chmod +x "$work/bin/ffmpeg"

run=("$program" --headless --time 12:34:56.78 --seconds "$seconds")
"${run[@]}" --png "$work/png" 2>/dev/null

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", b - a }'; }

ours() {
  local kind=$1 quality=${1%%.*} start
  local args=(--video "$work/$kind")
  case $quality in draft | best | share | lossless) args+=(--video-quality "$quality") ;; esac
  start=$(now)
  "${run[@]}" "${args[@]}" 2>"$work/stderr" || { echo "$kind failed: $(cat "$work/stderr")" >&2; exit 1; }
  elapsed "$start" "$(now)" >>"$work/$kind.ours"
}

alone() {
  local kind=$1 start
  local args=()
  mapfile -t args <"$work/$kind.args"
  for i in "${!args[@]}"; do
    [ "${args[$i]}" = pipe:0 ] && args[$i]="$work/$kind.feed"
  done
  args[${#args[@]}-1]="file:$work/alone.$kind"
  start=$(now)
  "$ffmpeg" "${args[@]}" </dev/null
  elapsed "$start" "$(now)" >>"$work/$kind.alone"
  rm -f "$work/alone.$kind"
}

for kind in "${kinds[@]}"; do
  VGA_BENCH_ARGS="$work/$kind.args" VGA_BENCH_FEED="$work/$kind.feed" PATH="$work/bin:$PATH" \
    ours "$kind"
  : >"$work/$kind.ours"
  stat -c %s "$work/$kind" >"$work/$kind.bytes"
done
for _ in $(seq "$runs"); do
  for kind in "${kinds[@]}"; do
    ours "$kind"
    alone "$kind"
  done
done

# min median max of a column of numbers
spread() { sort -g | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.2f %.2f %.2f\n", v[1], m, v[NR] }'; }

# Mean error of frame 350 and 700 (or the GIF frames that show them) in ffmpeg and mpv.
errors() {
  /usr/bin/python3 - "$work/$1" "$work/png" <<'PY'
import os, subprocess, sys, tempfile
import numpy as np
from PIL import Image
video, pngs = sys.argv[1], sys.argv[2]
gif = video.endswith('.gif')
probe = subprocess.check_output(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                                 'stream=width,height', '-of', 'csv=p=0', video]).decode().split(',')
w, h = int(probe[0]), int(probe[1])
corner = gif or video.endswith('.apng')
out = []
for frame in (350, 690):
    shown = frame * 89800 // 125875 if gif else frame
    source = (shown * 125875 + 89799) // 89800 if gif else frame
    src = np.asarray(Image.open(f'{pngs}/{source:06d}.png').convert('RGB')).astype(int)
    ys = np.arange(h) * 200 // h if corner else (2 * np.arange(h) + 1) * 200 // (2 * h)
    xs = np.arange(w) * 320 // w if corner else (2 * np.arange(w) + 1) * 320 // (2 * w)
    ref = src[ys][:, xs]
    raw = subprocess.check_output(['ffmpeg', '-v', 'error', '-i', video, '-vf', f'select=eq(n\\,{shown})',
                                   '-fps_mode', 'passthrough', '-frames:v', '1', '-f', 'rawvideo',
                                   '-pix_fmt', 'rgb24', '-'])
    by_ffmpeg = np.abs(np.frombuffer(raw, np.uint8).reshape(h, w, 3) - ref).mean()
    d = tempfile.mkdtemp()
    period = 0.02 if gif else 1796 / 125875
    subprocess.run(['mpv', '--no-config', '--really-quiet', '--ao=null', '--vo=image',
                    '--vo-image-format=png', f'--vo-image-outdir={d}', '--hr-seek=yes', '--frames=1',
                    f'--start={(shown + (0 if gif else 0.3)) * period}', video], check=True)
    by_mpv = np.abs(np.asarray(Image.open(os.path.join(d, '00000001.png')).convert('RGB')) - ref).mean()
    out.append(f'{by_ffmpeg:.2f}/{by_mpv:.2f}')
print(' '.join(out))
PY
}

printf '%s, %s runs a kind after a capture round, %s s of virtual time each\n' \
  "$(basename "$program")" "$runs" "$seconds"
printf '%-14s %-17s %-17s %-8s %-9s %s\n' kind 'x real time' 'ours / ffmpeg' 'MB' 'Mbit/s' \
  'error ffmpeg/mpv at 350, 690'
for kind in "${kinds[@]}"; do
  read -r smin smed smax < <(awk -v s="$seconds" '{ print s / $1 }' "$work/$kind.ours" | spread)
  read -r rmin rmed rmax < <(paste "$work/$kind.ours" "$work/$kind.alone" |
    awk '{ print $1 / $2 }' | spread)
  bytes=$(cat "$work/$kind.bytes")
  printf '%-14s %-17s %-17s %-8s %-9s %s\n' "$kind" "$smin $smed $smax" "$rmin $rmed $rmax" \
    "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')" \
    "$(awk -v b="$bytes" -v s="$seconds" 'BEGIN { printf "%.1f", b * 8 / s / 1e6 }')" \
    "$(errors "$kind")"
done
