#!/usr/bin/env bash
# How fast cheerfire's picture is shown in real terminals: our --terminal modes beside the
# terminal video players people use (mpv's tct and sixel outputs, timg's half blocks and kitty
# graphics) playing a video of the same frames, in tmux and in xterm and kitty under Xvfb.
#
#   bench/terminal/measure_players.sh CHEERFIRE [ROUNDS] [SECONDS]
#
# Defaults: 5 rounds of 10 s runs. Every case runs once a round, in the same order, so that
# the cases are interleaved. A case is named TERMINAL PLAYER MODE, "ours" being cheerfire's own
# --terminal, and "ssh" after it when the run sees SSH_CONNECTION set. Environment:
#   CASES=REGEX     only the cases whose name matches (e.g. 'xterm' or 'ours blocks')
#   TERMINALS=LIST  the terminals, default "tmux xterm kitty" (mlterm may be added)
#   OUT=DIR         where the figures and screenshots go (default: a new directory, named at
#                   the end)
#
# The figures of a run:
#   fps       frames shown a second, as the player counts them: ours from VGA_TERMINAL_STATS
#             (shown / seconds), mpv from its properties (frames decoded less frames dropped,
#             over the playback time, read by a script inside mpv), timg from its --verbose
#             summary (it drops nothing: frames over its own wall time, so it falls behind
#             the clock instead)
#   bytes/s   what the player wrote (/proc/PID/io wchar)
#   player %  CPU of one core of the player process, all its threads (/proc/PID/stat)
#   term %    the same of the terminal: the tmux server, xterm or kitty's main process, and
#             of its busiest thread (kitty draws on several: one at 100 % holds it back)
#   X %       the same of the X server (what xterm draws is drawn there)
# Bytes and CPU are taken over the run from 1 s after the player started to 1 s before its
# time is up, which leaves out starting (opening the video, the terminal's queries) and
# ending. wall is how long the player ran; a player that keeps every frame takes longer than
# the video, and past twice the time it is stopped as Ctrl+C would.
#
# Needs tmux, Xvfb, xterm, kitty, mpv, timg, ImageMagick and, named in TERMINALS, mlterm
# (scripts/setup.sh bench-terminal).
set -euo pipefail
# shellcheck source=../../tests/support/wait.sh
source "$(dirname "$0")/../../tests/support/wait.sh"

program=$(realpath "$1")
rounds=${2:-5}
seconds=${3:-10}
terminals=${TERMINALS:-tmux xterm kitty}
filter=${CASES:-.}
out=${OUT:-$(mktemp -d "${TMPDIR:-/tmp}/measure_players.XXXXXX")}
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d "${TMPDIR:-/tmp}/measure_players_work.XXXXXX")
ticks=$(getconf CLK_TCK)
# A session over SSH, as the player sees it: the front-end keeps to its byte budget.
ssh_connection="192.0.2.1 50022 192.0.2.2 22"

for tool in tmux Xvfb xterm kitty mpv timg import $(case " $terminals " in *" mlterm "*) echo mlterm ;; esac); do
  command -v "$tool" >/dev/null || {
    echo "measure_players: needs $tool (scripts/setup.sh bench-terminal)" >&2
    exit 1
  }
done

xvfb_pid=""
terminal_pid=""
tmux_socket=""
cleanup() {
  [ -z "$terminal_pid" ] || kill -KILL "$terminal_pid" 2>/dev/null || true
  [ -z "$tmux_socket" ] || tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Nothing of the session this runs in reaches the terminals.
unset COLORTERM SSH_CONNECTION SSH_TTY TMUX XENVIRONMENT XAPPLRESDIR XUSERFILESEARCHPATH
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache

# The same frames for the other players: the run's seconds of cheerfire, 1280 x 960 at its
# 70.086 frames a second.
video=$work/fire.mp4
"$program" --headless --time 12:00:00 --seconds "$seconds" --video "$video" \
  --video-quality good 2>"$work/video.log" || { cat "$work/video.log" >&2; exit 1; }

# Inside mpv: its frame counters, written ten times a second (the last stays when it ends).
cat >"$work/count.lua" <<'LUA'
local out = os.getenv("PLAYER_COUNTS")
mp.add_periodic_timer(0.1, function()
  local frame = mp.get_property_number("estimated-frame-number")
  if not frame then return end
  local f = io.open(out .. ".part", "w")
  f:write(string.format("%d %d %d %.3f\n", frame, mp.get_property_number("frame-drop-count", 0),
                        mp.get_property_number("decoder-frame-drop-count", 0),
                        mp.get_property_number("playback-time", 0)))
  f:close()
  os.rename(out .. ".part", out)
end)
LUA

# The cases: terminal, player, mode, and "ssh" for a session that looks remote. The pixel
# modes only where the terminal draws them (this kitty has no sixel, this timg none either,
# this mpv no kitty output; tmux passes neither).
cases=()
add() { case " $terminals " in *" $1 "*) cases+=("$*") ;; esac; }
add tmux ours blocks
add tmux mpv tct
add tmux timg half
add tmux ours blocks ssh
add xterm ours blocks
add xterm mpv tct
add xterm timg half
add xterm ours sixel
add xterm mpv sixel
add xterm ours blocks ssh
add xterm ours sixel ssh
add kitty ours blocks
add kitty mpv tct
add kitty timg half
add kitty ours kitty
add kitty timg kitty
add kitty ours blocks ssh
add kitty ours kitty ssh
add mlterm ours blocks
add mlterm ours sixel
add mlterm mpv sixel
selected=()
for c in "${cases[@]}"; do
  if grep -Eq -- "$filter" <<<"$c"; then selected+=("$c"); fi
done
[ ${#selected[@]} -gt 0 ] || { echo "measure_players: no case matches '$filter'" >&2; exit 2; }

case " ${selected[*]} " in
  *xterm* | *kitty* | *mlterm*)
    start_xvfb_in "$work" 1280x960 || { echo "measure_players: Xvfb did not start" >&2; exit 1; }
    ;;
esac

# cpu_ticks PID: user + system time of the process, all its threads, in clock ticks; -1 when it
# has gone. (The samples run no program, so that they take little time of their own.)
cpu_ticks() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || { echo -1; return; }
  stat=${stat##*) }
  read -r -a stat <<<"$stat"
  echo $((stat[11] + stat[12]))
}
wchar() {  # wchar PID: the bytes the process has written, -1 when it has gone
  local key value
  { while read -r key value; do
      [ "$key" = wchar: ] && { echo "$value"; return; }
    done <"/proc/$1/io"; } 2>/dev/null
  echo -1
}
# thread_ticks PID: "TID TICKS" of every thread of the process.
thread_ticks() {
  local task
  for task in /proc/"$1"/task/*; do echo "${task##*/} $(cpu_ticks "$1/task/${task##*/}")"; done
}
now() { echo "${EPOCHREALTIME/,/.}"; }
sample() {  # sample PLAYER TERMINAL FILE: time, player ticks and bytes, terminal and X ticks;
  # then the terminal's threads into FILE
  echo "$(now) $(cpu_ticks "$1") $(wchar "$1") $(cpu_ticks "$2") $([ -n "$xvfb_pid" ] && cpu_ticks "$xvfb_pid" || echo 0)"
  thread_ticks "$2" >"$3"
}

# player_command PLAYER MODE: the words of the player's command.
player_command() {
  case $1/$2 in
    ours/*) echo "$(printf '%q' "$program") --terminal=$2 --time 12:00:00 --seconds $seconds" ;;
    mpv/*) echo "mpv --no-config --really-quiet --vo=$2 --script=$work/count.lua $video" ;;
    timg/half) echo "timg --verbose -ph $video" ;;
    timg/kitty) echo "timg --verbose -pk $video" ;;
  esac
}

# start_terminal KIND SCRIPT: the terminal of that kind running sh SCRIPT, a window of
# 1280 x 960 pixels (xterm: cells of 10 x 20, 128 x 48; kitty and mlterm: 10 x 19, 128 x 50),
# tmux a pane of 160 x 50.
start_terminal() {
  case $1 in
    tmux)
      tmux_socket="vga_players_$$"
      tmux -L "$tmux_socket" -f /dev/null new-session -d -s run -x 160 -y 50 "sh $2"
      terminal_pid=$(tmux -L "$tmux_socket" display-message -p '#{pid}')
      ;;
    xterm)
      # A VT340 lists sixel; without the raised limit xterm draws no sixel image over
      # 1000 x 1000 pixels.
      xterm -b 0 -geometry 128x48+0+0 -fa 'DejaVu Sans Mono' -fs 12 -ti vt340 \
        -xrm 'XTerm*maxGraphicSize: 2000x2000' -e sh "$2" >"$work/terminal.log" 2>&1 &
      terminal_pid=$!
      ;;
    kitty)
      # OpenGL on the CPU (llvmpipe) under Xvfb.
      LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o linux_display_server=x11 \
        -o font_family='DejaVu Sans Mono' -o font_size=12 \
        -o initial_window_width=1280 -o initial_window_height=960 -o remember_window_size=no \
        -o window_padding_width=0 -o placement_strategy=top-left \
        -o shell_integration=disabled -o enable_audio_bell=no -o update_check_interval=0 \
        -o cursor_blink_interval=0 -o confirm_os_window_close=0 \
        sh "$2" >"$work/terminal.log" 2>&1 &
      terminal_pid=$!
      ;;
    mlterm)
      mlterm --sb=false -g 128x50+0+0 -w 15 -e sh "$2" >"$work/terminal.log" 2>&1 &
      terminal_pid=$!
      ;;
  esac
}

stop_terminal() {
  if [ -n "$tmux_socket" ]; then
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    tmux_socket=""
  else
    kill "$terminal_pid" 2>/dev/null || true
    wait "$terminal_pid" 2>/dev/null || true
  fi
  terminal_pid=""
}

# run_case ROUND TERMINAL PLAYER MODE [ssh]: one run; appends its figures to $out/runs.tsv.
run_case() {
  local round=$1 terminal=$2 player=$3 mode=$4 ssh=${5:-}
  local name="$terminal $player $mode${ssh:+ ssh}" dir=$work/run
  rm -rf "$dir"
  mkdir -p "$dir"
  {
    echo "cd $(printf '%q' "$dir")"
    echo "export COLORTERM=truecolor VGA_TERMINAL_STATS=$dir/stats PLAYER_COUNTS=$dir/counts"
    [ -z "$ssh" ] || echo "export SSH_CONNECTION='$ssh_connection'"
    echo "sh -c 'echo \$\$ >$dir/pid.part; mv $dir/pid.part $dir/pid; exec $(player_command "$player" "$mode")' 2>$dir/stderr"
    echo "touch $dir/done"
    echo "exec sleep 600"
  } >"$dir/run.sh"
  start_terminal "$terminal" "$dir/run.sh"
  for _ in $(seq 600); do [ -s "$dir/pid" ] && break; sleep 0.02; done
  [ -s "$dir/pid" ] || { echo "$name: the player did not start" >&2; stop_terminal; return 1; }
  local pid started first last
  pid=$(cat "$dir/pid")
  started=$(now)
  sleep 1
  first=$(sample "$pid" "$terminal_pid" "$dir/threads_first")
  sleep $((seconds - 2))
  last=$(sample "$pid" "$terminal_pid" "$dir/threads_last")
  if [ "$round" = 1 ]; then  # what it looks like, taken after the figures
    local shot=$out/${name// /_}
    if [ "$terminal" = tmux ]; then
      tmux -L "$tmux_socket" capture-pane -e -p -N -t run >"$shot.txt" 2>/dev/null || true
    else
      import -window root "$shot.png" 2>/dev/null || true
    fi
  fi
  # A player that keeps every frame may run well over its time; past twice that it is stopped
  # as Ctrl+C would (timg still writes its figures then).
  local limit i
  limit=$(awk -v a="$started" -v s="$seconds" 'BEGIN { printf "%d", a + 2 * s + 2 }')
  while [ ! -e "$dir/done" ] && [ "${EPOCHSECONDS}" -lt "$limit" ]; do sleep 0.02; done
  local ended
  ended=$(now)
  if [ ! -e "$dir/done" ]; then
    kill -INT "$pid" 2>/dev/null || true
    for ((i = 0; i < 150; ++i)); do [ -e "$dir/done" ] && break; sleep 0.02; done
    kill -KILL "$pid" 2>/dev/null || true
    echo "$name: stopped after $((2 * seconds + 2)) s" >&2
  fi
  stop_terminal
  local fps=nan dropped=0
  case $player in
    ours)
      fps=$(awk '/^shown:/ { n = $2 } /^dropped:/ { d = $2 } /^seconds:/ { s = $2 }
                 END { if (s > 0) printf "%.1f %d", n / s, d; else print "nan 0" }' \
              "$dir/stats" 2>/dev/null || echo "nan 0")
      ;;
    mpv)
      fps=$(awk '{ if ($4 > 0) printf "%.1f %d", ($1 + 1 - $2 - $3) / $4, $2 + $3; else print "nan 0" }' \
              "$dir/counts" 2>/dev/null || echo "nan 0")
      ;;
    timg)
      # "1 file; 53.2 MiB written (6479.6 KiB/s) 351 frames; 41.7fps": where the rate is
      # missing (a run stopped early), frames over the bytes' time.
      fps=$(awk '/ written \(/ {
              n = $0; sub(/ frames.*/, "", n); sub(/.* /, "", n)
              if (match($0, /; [0-9.]+fps/)) { f = substr($0, RSTART + 2, RLENGTH - 5); next }
              b = $3 * unit($4); r = $6; sub(/^\(/, "", r); r *= unit($7)
              f = r > 0 ? sprintf("%.1f", n * r / b) : "nan"
            }
            function unit(u) { return u ~ /^GiB/ ? 2^30 : u ~ /^MiB/ ? 2^20 : u ~ /^KiB/ ? 2^10 : 1 }
            END { print (f == "" ? "nan" : f), 0 }' "$dir/stderr")
      ;;
  esac
  [ -n "$fps" ] || fps="nan 0"
  read -r fps dropped <<<"$fps"
  read -r t0 p0 w0 c0 x0 <<<"$first"
  read -r t1 p1 w1 c1 x1 <<<"$last"
  local busiest
  busiest=$(awk 'NR == FNR { first[$1] = $2; next }
                 ($1 in first) && first[$1] >= 0 && $2 - first[$1] > m { m = $2 - first[$1] }
                 END { print m + 0 }' "$dir/threads_first" "$dir/threads_last")
  awk -v round="$round" -v name="$name" -v fps="$fps" -v dropped="$dropped" -v tk="$ticks" \
      -v t0="$t0" -v p0="$p0" -v w0="$w0" -v c0="$c0" -v x0="$x0" \
      -v t1="$t1" -v p1="$p1" -v w1="$w1" -v c1="$c1" -v x1="$x1" -v busiest="$busiest" \
      -v wall="$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')" \
      -v x="$xvfb_pid" -v tmux="$([ "$terminal" = tmux ] && echo 1 || echo 0)" 'BEGIN {
    dt = t1 - t0
    ok = p0 >= 0 && p1 >= 0
    bytes = ok ? (w1 - w0) / dt : "nan"
    player = ok ? 100 * (p1 - p0) / tk / dt : "nan"
    term = c0 >= 0 && c1 >= 0 ? 100 * (c1 - c0) / tk / dt : "nan"
    thread = 100 * busiest / tk / dt
    xs = tmux || x == "" ? "-" : sprintf("%.0f", 100 * (x1 - x0) / tk / dt)
    printf "%d\t%s\t%s\t%.0f\t%.0f\t%.0f\t%.0f\t%s\t%s\t%s\n", round, name, fps, bytes, player, term,
           thread, xs, dropped, wall
  }' | tee -a "$out/runs.tsv"
}

printf 'round\tcase\tfps\tbytes/s\tplayer %%\tterm %%\tterm thread %%\tX %%\tdropped\twall s\n' |
  tee "$out/runs.tsv"
for round in $(seq "$rounds"); do
  for c in "${selected[@]}"; do
    # shellcheck disable=SC2086
    run_case "$round" $c || true
  done
done

# min / median / max of each figure, a case a row, in the order they ran.
awk -F'\t' '
  function sortn(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  }
  function mmm(c, f,   v, n, i, m) {
    n = 0
    for (i = 1; i <= runs[c]; ++i) { x = val[c, i, f]; if (x != "nan" && x != "-") v[++n] = x + 0 }
    if (n == 0) return "-"
    sortn(v, n)
    m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    return fmt(v[1], f) " / " fmt(m, f) " / " fmt(v[n], f)
  }
  function fmt(x, f) {
    return f == 3 || f == 10 ? sprintf("%.1f", x) : f == 4 ? sprintf("%.0f", x / 1000) : sprintf("%.0f", x)
  }
  NR > 1 {
    if (!($2 in runs)) order[++cases] = $2
    r = ++runs[$2]
    for (f = 3; f <= 10; ++f) val[$2, r, f] = $f
  }
  END {
    print "| case | frames shown/s | kB/s written | player CPU % | terminal CPU % | its busiest thread % | X server CPU % | player ran, s |"
    print "|---|---|---|---|---|---|---|---|"
    for (i = 1; i <= cases; ++i) {
      c = order[i]
      printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", c, mmm(c, 3), mmm(c, 4), mmm(c, 5),
             mmm(c, 6), mmm(c, 7), mmm(c, 8), mmm(c, 10)
    }
  }' "$out/runs.tsv" | tee "$out/summary.md"
echo "figures, screenshots and pane captures in $out"
