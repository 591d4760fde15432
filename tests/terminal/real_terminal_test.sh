#!/usr/bin/env bash
# One test of the terminal front-end in a real terminal emulator, on an Xvfb server of its own
# (there is no window manager): keys typed by xdotool, the terminal's window taken with
# ImageMagick's import and checked by SHOT_CHECK against a headless run's frame of the same
# moment. The terminal runs a shell that starts the program and, after it, stays as the
# terminal's shell, so that the test can type into what the program left behind.
#
#   real_terminal_test.sh CASE PROGRAM
#   real_terminal_test.sh --cases       the names of the cases, for CTest
#
# Exit code 77 when a program the case needs is missing. On a failure the work directory with
# the screenshots and logs is kept and named; KEEP_WORK=1 keeps it after a pass too.
set -uo pipefail
# shellcheck source=../support/wait.sh
source "$(dirname "$0")/../support/wait.sh"

# The pictures of a run held at a frame, one case a line: the terminal, the --terminal mode,
# what the run's shell sets COLORTERM to (- leaves it as the terminal has it), the grid the
# frame is scaled to (units a cell: 1x2 for half blocks; - for the pixels), and the bounds on
# the picture: the mean difference a channel from the frame (of 255) and the share of its pixels
# that must have exactly one of the frame's colours (24-bit colour; - for none). The half blocks'
# share is below 100 % because a glyph's edges are blended; 256-colour symbols have a few %.
# The last column, where it is 1, checks the picture's shape too: 4:3 within 1 %.
#
#  case              terminal          mode   COLORTERM  grid  mean  exact %  aspect
picture_cases="
   XtermSixel        xterm-vt340       sixel  -          -     3     -        0
   XtermSixel2000    xterm-vt340-2000  sixel  -          -     3     -        0
   XtermHalfBlocks   xterm             auto   truecolor  1x2   4     80       1
   XtermPlain        xterm             auto   -          1x2   4     80       1
   KittyGraphics     kitty             kitty  -          -     3     -        0
   MltermSixel       mlterm            sixel  -          -     3     -        1
   XfceHalfBlocks    xfce4-terminal    auto   -          1x2   4     80       1
   TmuxInXterm       tmux-xterm        auto   -          1x2   4     80       1
"
# And the cases of their own: kitty's picture never blank in a live run, tmux's pane title,
# the frames a second and the cost of a live run where auto chooses (Konsole, tmux in xterm),
# a run over an SSH-like hop, fast and slow, and steps finer than a frame from xterm's keys.
other_cases="KittyLive TmuxTitle KonsoleLive TmuxLive SshFast SshSlow XtermSteps"

if [ "${1:-}" = --cases ]; then
  awk 'NF { printf "%s ", $1 }' <<<"$picture_cases"
  echo "$other_cases"
  exit 0
fi

case_name=$1
program=$(realpath "$2")
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/real_terminal_${case_name}.XXXXXX")
keep=0
xvfb_pid=""
terminal_pid=""
tmux_socket=""

# The terminals' background: a green that no frame of cheerfire has, which is how the picture
# is found in a screenshot.
background=20A040
columns=160
rows=50
# Frame 200 is the fire with the scroller's text on it: a picture with fine detail.
frame=200
cheer=(--time 12:00:00)

cleanup() {
  if [ -n "$terminal_pid" ]; then kill -KILL "$terminal_pid" 2>/dev/null; fi
  if [ -n "$tmux_socket" ]; then tmux -L "$tmux_socket" kill-server 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; fi
  wait 2>/dev/null
  if [ "$keep" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for file in stderr terminal.log; do
    if [ -s "$work/$file" ]; then
      echo "--- $file:" >&2
      tail -n 20 "$work/$file" >&2
    fi
  done
  echo "(files kept in $work)" >&2
  keep=1
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit 77
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$case_name needs $tool (scripts/setup.sh terminal-test)"
  done
}

# What the user's session has must not reach the terminals: their own settings, a terminal
# the tests run in, a remote session (which keeps --terminal to the text modes).
unset COLORTERM SSH_CONNECTION SSH_TTY TMUX XENVIRONMENT XAPPLRESDIR XUSERFILESEARCHPATH
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache

start_xvfb() { start_xvfb_in "$work" 1920x1200 || fail "Xvfb did not start"; }

# write_run_script COLORTERM ARGS...: the terminal's shell: the program with ARGS, its exit code
# in $work/code once it has ended, then a shell that reads what is typed. COLORTERM is - to
# leave the variable as the terminal sets it.
write_run_script() {
  local colour=$1
  shift
  local command
  command=$(printf '%q ' "$program" "$@")
  {
    echo "cd $(printf '%q' "$work")"
    [ "$colour" = - ] || echo "export COLORTERM=$colour"
    # What the live cases read back: the frames shown and left out, the CPU, the mode.
    echo "export VGA_TERMINAL_STATS=$(printf '%q' "$work/stats")"
    [ -z "${run_env:-}" ] || echo "export $run_env"
    echo "${run_prefix:-}$command 2>stderr"
    echo 'echo $? >code.part'
    # The terminal answers a query only once it has taken what came before it: the run's last
    # bytes, which give it its modes back (the keys' encoding among them). A busy terminal may
    # be far behind the run; only then has the run ended for the keys typed next.
    echo 'saved=$(stty -g); stty -echo -icanon min 0 time 100; printf "\033[c"'
    echo 'while c=$(dd bs=1 count=1 2>/dev/null) && [ -n "$c" ] && [ "$c" != c ]; do :; done'
    echo 'stty "$saved"'
    echo 'mv code.part code'
    echo 'ENV= PS1="$ " exec sh'
  } >"$work/run.sh"
}

# By its title, or where the terminal puts its own words around it (Konsole), by its process.
terminal_window_found() {
  window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && return 0
  window=$(xdotool search --onlyvisible --pid "$terminal_pid" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# start_terminal KIND: the terminal of that kind, 160 x 50 cells, at the screen's corner,
# running run.sh; sets window to its window.
start_terminal() {
  local kind=$1 title="vga_real_$$"
  case $kind in
    xterm*)
      local args=(-geometry "${columns}x${rows}+0+0" -fa 'DejaVu Sans Mono' -fs 11
                  -bg "#$background" -fg white -title "$title")
      # A VT340 lists sixel among its device attributes; a plain xterm does not.
      case $kind in xterm-vt340*) args+=(-ti vt340) ;; esac
      # Without it, xterm shows no sixel image larger than 1000 x 1000 pixels.
      case $kind in *-2000) args+=(-xrm 'XTerm*maxGraphicSize: 2000x2000') ;; esac
      xterm "${args[@]}" -e sh "$work/run.sh" >"$work/terminal.log" 2>&1 &
      ;;
    kitty)
      # Drawn with OpenGL: llvmpipe on the CPU under Xvfb. No configuration file of the user's,
      # no shell integration, no bell or update check: nothing but what the run writes.
      LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE --title "$title" \
        -o linux_display_server=x11 -o font_family='DejaVu Sans Mono' -o font_size=11 \
        -o background="#$background" -o foreground=white \
        -o initial_window_width="${columns}c" -o initial_window_height="${rows}c" \
        -o remember_window_size=no -o window_padding_width=0 -o placement_strategy=top-left \
        -o shell_integration=disabled -o enable_audio_bell=no -o update_check_interval=0 \
        -o cursor_blink_interval=0 -o confirm_os_window_close=0 \
        sh "$work/run.sh" >"$work/terminal.log" 2>&1 &
      ;;
    tmux-xterm)
      # tmux with its own TERM (tmux-256color) and no COLORTERM in the pane, in an xterm.
      tmux_socket="vga_real_$$"
      # tmux learns the xterm's 24-bit colour from its answer to a query once the client has
      # attached; a loaded machine may start the run before that answer is in. The run waits
      # for the feature (up to 30 s), as a pane long open has it.
      sed -i '1a i=0; until tmux display-message -p "#{client_termfeatures}" | grep -q RGB || [ $i -ge 600 ]; do sleep 0.05; i=$((i+1)); done' "$work/run.sh"
      xterm -geometry "${columns}x${rows}+0+0" -fa 'DejaVu Sans Mono' -fs 11 \
        -bg "#$background" -fg white -title "$title" \
        -e tmux -L "$tmux_socket" -f /dev/null new-session "sh $work/run.sh" \; \
        set-option -g status off >"$work/terminal.log" 2>&1 &
      ;;
    xfce4-terminal)
      # VTE: no answer to CSI 16 t, but to CSI 14 t and 18 t. Its own server left out, so that
      # the window is this process's.
      xfce4-terminal --disable-server --geometry "${columns}x${rows}+0+0" \
        --font 'DejaVu Sans Mono 11' --color-bg "#$background" --color-text white \
        --title "$title" --hide-menubar --hide-toolbar --hide-scrollbar \
        -x sh "$work/run.sh" >"$work/terminal.log" 2>&1 &
      ;;
    konsole)
      konsole --nofork --hide-menubar --hide-tabbar -p TerminalColumns="$columns" \
        -p TerminalRows="$rows" -e sh "$work/run.sh" >"$work/terminal.log" 2>&1 &
      ;;
    mlterm)
      mlterm --sb=false -g "${columns}x${rows}+0+0" --deffont='DejaVu Sans Mono' -w 15 \
        -b "#$background" -f white -T "$title" -e sh "$work/run.sh" >"$work/terminal.log" 2>&1 &
      ;;
  esac
  terminal_pid=$!
  # xdotool's search ends at an X error when a window it looks at is destroyed meanwhile.
  wait_until 60 terminal_window_found "$title" || fail "no window of $kind appeared"
  timeout 30 xdotool windowfocus --sync "$window" || fail "cannot focus $kind's window"
}

key() { xdotool key --delay 100 "$@"; }

# headless_frames FIRST LAST: those frames of a headless run, as $work/headless/NNNNNN.vga.
headless_frames() {
  "$program" --headless "${cheer[@]}" --frames $(($2 + 1)) --dump "$work/headless" \
    --dump-frames "$1-$2" 2>"$work/headless.log" || fail "the headless run failed"
}
frame_file() { printf '%s/headless/%06d.vga' "$work" "$1"; }

grab() { import -window "$window" "$work/$1" 2>>"$work/import.log"; }

# wait_for_picture SHOT SECONDS [FRAME GRID MEAN EXACT]: screenshots until SHOT_CHECK finds
# the picture (and, given FRAME, the picture of that frame within the bounds); sets rect to the
# picture's X Y WIDTH HEIGHT.
wait_for_picture() {
  local shot=$1 seconds=$2 check=()
  if [ $# -gt 2 ]; then
    check=("$(frame_file "$3")" "$5")
    [ "$4" = - ] || check+=(--units-per-cell "${4%x*}" "${4#*x}")
    [ "$6" = - ] || check+=(--min-exact "$6")
  fi
  local give_up=$(( $(now_ms) + seconds * 1000 ))
  while :; do
    if grab "$shot" &&
       "$SHOT_CHECK" "$work/$shot" "$background" "$columns" "$rows" "${check[@]}" \
         --crop "$work/$shot.crop.png" --reference "$work/$shot.frame.png" \
         >"$work/$shot.check" 2>&1; then
      break
    fi
    if [ "$(now_ms)" -gt "$give_up" ]; then
      cat "$work/$shot.check" >&2
      fail "$shot: no picture${3:+ of frame $3} within the bounds after $seconds s"
    fi
    sleep 0.2
  done
  grep -v '^rect ' "$work/$shot.check"
  read -r -a rect <<<"$(sed -n 's/^rect //p' "$work/$shot.check")"
}

# wait_exit SECONDS: until the program has ended; sets exit_code.
wait_exit() {
  wait_until "$1" test -f "$work/code" || fail "$name still runs after $1 s"
  exit_code=$(cat "$work/code")
}

# stat NAME: a figure of the run's VGA_TERMINAL_STATS.
stat() { sed -n "s/^$1: //p" "$work/stats"; }

# timing_holds TEST MESSAGE: fails with MESSAGE unless [ TEST ] holds; where TIMING_CHECKS is
# 0 (the sanitizers' build) only says it.
timing_holds() {
  # shellcheck disable=SC2086
  if [ "$1" = false ] || ! [ $1 ]; then
    [ "${TIMING_CHECKS:-1}" = 0 ] || fail "$2"
    echo "(not a bound in this build) $2"
  fi
}

# expect_fps MIN: while it played, once its first second was over, the run showed at least
# MIN of its 70.086 frames a second; and what it cost.
expect_fps() {
  [ -s "$work/stats" ] || fail "the run wrote no figures"
  local fps cpu
  fps=$(awk -v s="$(stat shown_after_1s)" -v l="$(stat left_out_after_1s)" \
    'BEGIN { printf "%.1f", 70.086 * s / (s + l) }')
  cpu=$(awk -v c="$(stat cpu_seconds)" -v t="$(stat seconds)" 'BEGIN { printf "%.0f", 100 * c / t }')
  echo "$(stat picture): $fps frames a second ($(stat shown) shown, $(stat dropped) left out)," \
    "$cpu % of a core"
  awk -v f="$fps" -v m="$1" 'BEGIN { exit !(f >= m) }' ||
    timing_holds false "$fps frames a second, fewer than $1"
  cpu_percent=$cpu
}

# After a run with no picture to look for: a command typed runs in the shell again.
expect_shell_back() {
  timeout 30 xdotool windowfocus --sync "$window" || fail "cannot focus the terminal again"
  xdotool type --delay 50 'echo marker >marker'
  key Return
  wait_until 60 marker_written || fail "a command typed after the run did not run"
}

# expect_aspect: the picture found last (rect) is 4:3 within 1 %.
expect_aspect() {
  awk -v w="${rect[2]}" -v h="${rect[3]}" 'BEGIN {
    a = w / h; printf "picture %d x %d, %.3f wide for 1 high\n", w, h, a
    exit !(a > 4 / 3 * 0.99 && a < 4 / 3 * 1.01) }' ||
    fail "the picture is ${rect[2]} x ${rect[3]}, not 4:3 within 1 %"
}

expect_exit() {
  [ "$exit_code" = "$1" ] || fail "exit code $exit_code, expected $1"
  tail -n 1 "$work/stderr" | grep -q -- "$2" ||
    fail "last line on stderr is '$(tail -n 1 "$work/stderr")', expected '$2'"
}

marker_written() { [ "$(cat "$work/marker" 2>/dev/null)" = marker ]; }

# After the run the terminal is the shell's again: a command typed runs (keys come as text, the
# line discipline is back), and the picture has gone from the screen.
expect_usable_terminal() {
  timeout 30 xdotool windowfocus --sync "$window" || fail "cannot focus the terminal again"
  xdotool type --delay 50 'echo marker >marker'
  key Return
  if ! wait_until 60 marker_written; then
    grab after_exit.png
    fail "a command typed after the run did not run (see after_exit.png)"
  fi
  grab after_exit.png || fail "import could not take after_exit.png"
  # The typed line and the prompt lie over part of the place; the picture would cover it all.
  "$SHOT_CHECK" --background-share "$work/after_exit.png" "$background" "${rect[@]}" 90 100 ||
    fail "the picture is still on the screen after the run (after_exit.png)"
}

case_line=$(awk -v c="$case_name" '$1 == c' <<<"$picture_cases")
if [ -n "$case_line" ]; then
  read -r _ kind mode colour grid mean exact aspect <<<"$case_line"
  case $kind in
    tmux-xterm) need Xvfb xdotool import tmux xterm ;;
    xfce4-terminal) need Xvfb xdotool import xfce4-terminal ;;
    *) need Xvfb xdotool import "${kind%%-*}" ;;
  esac
  # Held at a frame: the picture is that frame; a step shows the next in its place (a second
  # image drawn over the first, as every frame of a live run is); then the run resumes and Esc
  # ends it through cheerfire's fade.
  headless_frames "$frame" $((frame + 1))
  mode_arg=--terminal
  [ "$mode" = auto ] || mode_arg=--terminal=$mode
  write_run_script "$colour" "$mode_arg" "${cheer[@]}" --start-at "${frame}f" --paused
  start_xvfb
  started_ms=$(now_ms)
  start_terminal "$kind"
  wait_for_picture paused.png 60 "$frame" "$grid" "$mean" "$exact"
  echo "picture after $(( $(now_ms) - started_ms )) ms; $(head -n 1 "$work/stderr")"
  [ "$aspect" = 0 ] || expect_aspect
  key ctrl+F10
  wait_for_picture stepped.png 60 $((frame + 1)) "$grid" "$mean" "$exact"
  key ctrl+F9 Escape
  wait_exit 60
  expect_exit 0 "the program exited with code 0"
  expect_usable_terminal
else
  case $case_name in
    KittyLive)
      # A live run: each frame replaces the picture, and no screenshot, taken whenever, may
      # catch the terminal's background where the picture is.
      need Xvfb xdotool import convert kitty
      write_run_script - --terminal=kitty "${cheer[@]}"
      start_xvfb
      start_terminal kitty
      wait_for_picture live_first.png 60
      # A PPM file takes import a tenth of the time of a PNG: shots about 0.1 s apart.
      shots_from_ms=$(now_ms)
      for shot in $(seq -w 1 40); do
        grab "live_$shot.ppm" || fail "import could not take live_$shot.ppm"
        sleep 0.02
      done
      shots_ms=$(( $(now_ms) - shots_from_ms ))
      blanks=()
      for shot in $(seq -w 1 40); do
        convert "$work/live_$shot.ppm" "$work/live_$shot.png" ||
          fail "cannot convert live_$shot.ppm"
        rm "$work/live_$shot.ppm"
        "$SHOT_CHECK" --background-share "$work/live_$shot.png" "$background" "${rect[@]}" 0 1 \
          >>"$work/live.check" || blanks+=("live_$shot.png")
      done
      echo "${#blanks[@]} of 40 screenshots in $shots_ms ms show the background" \
        "in the picture's place"
      key Escape
      wait_exit 60
      expect_exit 0 "the program exited with code 0"
      expect_usable_terminal
      [ ${#blanks[@]} = 0 ] || fail "the picture was missing in ${blanks[*]}"
      ;;

    TmuxTitle)
      # The queries of the start (kitty's graphics among them, an APC string) must not become
      # the pane's title: tmux shows it in its status line and in the outer terminal's title.
      need tmux
      tmux_socket="vga_real_$$"
      tmux_() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
      write_run_script - --terminal "${cheer[@]}" --seconds 2
      # The shell waits for the title to be set, so that the run cannot come before it.
      sed -i '1a while [ ! -e go ]; do sleep 0.05; done' "$work/run.sh"
      tmux_ new-session -d -s run -x "$columns" -y "$rows" "sh $work/run.sh" ||
        fail "tmux did not start"
      tmux_ select-pane -t run -T "the pane's own title"
      before=$(tmux_ display-message -p -t run '#{pane_title}')
      touch "$work/go"
      wait_exit 60
      expect_exit 0 "stopped by the host"
      after=$(tmux_ display-message -p -t run '#{pane_title}')
      echo "pane title before the run: '$before', after it: '$after'"
      [ "$after" = "$before" ] || fail "the run changed the pane's title from '$before' to '$after'"
      ;;

    KonsoleLive)
      # Konsole offers kitty graphics and sixel both: auto's choice must hold the full rate.
      need Xvfb xdotool konsole
      write_run_script - --terminal "${cheer[@]}" --seconds 8
      start_xvfb
      start_terminal konsole
      wait_exit 90
      expect_exit 0 "stopped by the host after 560 frames"
      head -n 1 "$work/stderr"
      expect_fps 60
      expect_shell_back
      ;;

    TmuxLive)
      # tmux with its own TERM and no COLORTERM, in an xterm: 24-bit colour as tmux has it for
      # xterm, at the half blocks' cost.
      need Xvfb xdotool tmux xterm
      write_run_script - --terminal "${cheer[@]}" --seconds 8
      start_xvfb
      start_terminal tmux-xterm
      wait_exit 90
      expect_exit 0 "stopped by the host after 560 frames"
      head -n 1 "$work/stderr"
      grep -q "half blocks in 24-bit colour (tmux has 24-bit colour" "$work/stderr" ||
        fail "not 24-bit half blocks as tmux has them: $(head -n 1 "$work/stderr")"
      expect_fps 60
      timing_holds "$cpu_percent -le 25" "$cpu_percent % of a core, more than 25 %"
      expect_shell_back
      ;;

    SshFast | SshSlow)
      # An SSH session in xterm: the environment sshd gives, and between the terminal and the
      # run a hop that carries its bytes as they come (fast) or at 1 MB a second (slow). The
      # fast one plays every frame; the slow one leaves frames out and stays within a frame or
      # two of the run (a frame is some 120 kB here: 0.12 s), and either answers Ctrl+F9 within
      # a tenth of a second.
      need Xvfb xdotool import xterm
      [ -n "${LINK_RELAY:-}" ] || skip "$case_name needs LINK_RELAY (run through CTest)"
      rate=0
      [ "$case_name" = SshSlow ] && rate=1000000
      run_env="SSH_CONNECTION='192.0.2.1 50000 192.0.2.2 22' SSH_TTY=/dev/pts/99"
      run_prefix="$(printf '%q ' "$LINK_RELAY" "$rate" "$work/link.log")"
      write_run_script truecolor --terminal "${cheer[@]}" --seconds 12
      start_xvfb
      start_terminal xterm
      wait_for_picture live.png 60
      # Some seconds of play (the run's stats say how many frames went), then the key.
      wait_until 60 grep -q . "$work/stderr" || fail "no line from the run"
      sleep 3
      key ctrl+F9
      # Paused, the run's time stands: the run ends only once resumed.
      sleep 1
      key ctrl+F9
      wait_exit 90
      expect_exit 0 "stopped by the host after 84[01] frames"
      head -n 1 "$work/stderr"
      cat "$work/link.log"
      # A fast link shows 70 a second where the terminal keeps up; on a busy machine xterm
      # itself falls behind, so the bound is 20, still far above the 7.5 of a fixed budget.
      if [ "$rate" = 0 ]; then expect_fps 20; else expect_fps 3; fi
      answer=$(sed -n 's/^answer_ms //p' "$work/link.log" | head -n 1)
      lag=$(sed -n 's/^lag_ms //p' "$work/link.log")
      [ -n "$answer" ] || fail "Ctrl+F9 was not answered"
      timing_holds "$answer -le 100" "Ctrl+F9 answered after $answer ms"
      # The status line's time is rounded to a tenth of a second.
      timing_holds "$lag -le $(( rate == 0 ? 150 : 350 ))" "the picture was $lag ms behind"
      expect_shell_back
      ;;

    XtermSteps)
      # Steps finer than a frame with the keys as xterm sends them (CSI 17;5~, 15;3~, 15;5~):
      # held at a frame, Ctrl+F6 twice goes on past the retrace wait's end and the next
      # frame's copy of the display canvas, whose picture is then the next frame's; Alt+F5
      # chooses the moves into video memory over the DAC writes (of which the fire makes none)
      # and Ctrl+F5 goes on to the next, the frame after.
      need Xvfb xdotool import xterm
      headless_frames "$frame" $((frame + 2))
      write_run_script truecolor --terminal "${cheer[@]}" --start-at "${frame}f" --paused
      start_xvfb
      start_terminal xterm
      wait_for_picture paused.png 60 "$frame" 1x2 4 80
      key ctrl+F6 ctrl+F6
      wait_for_picture stepped.png 60 $((frame + 1)) 1x2 4 80
      key alt+F5 ctrl+F5
      wait_for_picture until.png 60 $((frame + 2)) 1x2 4 80
      key ctrl+F9 Escape
      wait_exit 60
      expect_exit 0 "the program exited with code 0"
      expect_usable_terminal
      ;;

    *)
      fail "no test case $case_name"
      ;;
  esac
fi
[ -z "${KEEP_WORK:-}" ] || keep=1
echo "PASS: $case_name"
