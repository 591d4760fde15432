#!/usr/bin/env bash
# One test of the terminal front-end in a tmux pane of its own server: keys sent with
# send-keys, the pane's text and colours taken with capture-pane -e -p -N (-N keeps the spaces
# at the ends of lines, which have a colour), decoded back into pixels by CAPTURE_CHECK and
# compared with a headless run's frame of the same moment.
#
#   tmux_test.sh CASE PROGRAM
#
# On a failure the work directory with the captures and logs is kept and named.
set -uo pipefail
# shellcheck source=../support/wait.sh
source "$(dirname "$0")/../support/wait.sh"

case_name=$1
program=$(realpath "$2")
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/terminal_${case_name}.XXXXXX")
keep=0

# Each run has a tmux server of its own: tmux 3.3a's server crashes on a second session once
# window-size is manual.
sockets=()
tmux_() { tmux -L "${sockets[-1]}" -f /dev/null "$@"; }

cleanup() {
  local socket
  for socket in "${sockets[@]}"; do tmux -L "$socket" kill-server 2>/dev/null; done
  if [ "$keep" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for file in stderr stty_before stty_after; do
    if [ -s "$work/$file" ]; then
      echo "--- $file:" >&2
      cat "$work/$file" >&2
    fi
  done
  echo "(files kept in $work)" >&2
  keep=1
  exit 1
}

# start_program ARGS...: runs the program in a new 160 x 50 pane; the shell around it keeps the
# terminal settings before and after and the exit code, then waits so that the pane stays.
# The program's process id is in $work/pid.
runs=0
start_program() {
  rm -f "$work/code" "$work/stty_after" "$work/pid"
  runs=$((runs + 1))
  run=run
  sockets+=("vga_test_$$_$runs")
  local command
  command=$(printf '%q ' "$program" "$@")
  # No core file from the fatal signal's case.
  # With job_control=1 the run is a job of its own, as in an interactive shell: stopped, the
  # script waits for a file named resume before it brings the run back with fg.
  cat >"$work/run.sh" <<SCRIPT
ulimit -c 0
[ "${job_control:-0}" = 1 ] && set -m
stty -g >"$work/stty_before"
COLORTERM=truecolor sh -c 'echo \$\$ >"$work/pid"; exec $command' 2>"$work/stderr"
code=\$?
while [ \$code = 148 ]; do
  while [ ! -f "$work/resume" ]; do sleep 0.05; done
  rm -f "$work/resume"
  fg >/dev/null
  code=\$?
done
echo \$code >"$work/code.part"
stty -g >"$work/stty_after"
mv "$work/code.part" "$work/code"
exec sleep 600
SCRIPT
  tmux_ new-session -d -s "$run" -x 160 -y 50 -c "$work" "bash $work/run.sh" ||
    fail "tmux did not start"
  tmux_ set-option -g window-size manual >/dev/null
}

# wait_for TEXT SECONDS: until the pane shows TEXT.
pane_shows() { tmux_ capture-pane -p -t "$run" 2>/dev/null | grep -qF -- "$1"; }
pane_shows_line_start() { tmux_ capture-pane -p -t "$run" 2>/dev/null | grep -q "^$1"; }
wait_for() {
  wait_until "$2" pane_shows "$1" && return 0
  tmux_ capture-pane -p -t "$run" >"$work/last_screen.txt" 2>/dev/null
  fail "the pane never showed '$1'"
}

# wait_exit SECONDS: until the program has ended; sets exit_code.
wait_exit() {
  wait_until "$1" test -f "$work/code" || fail "$name still runs after $1 s"
  exit_code=$(cat "$work/code")
}

# The pane's alternate screen, cursor and line wrap, as 0 or 1 each.
pane_modes() { tmux_ display-message -p -t "$run" '#{alternate_on} #{cursor_flag} #{wrap_flag}'; }
pane_modes_are() { [ "$(pane_modes)" = "$1" ]; }
alternate_screen_on() { [ "$(tmux_ display-message -p -t "$run" '#{alternate_on}')" = 1 ]; }
process_stopped() { [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = T ]; }

# The terminal as the program found it: its settings, the normal screen, a cursor, line wrap.
# tmux takes in what the run wrote in its own time, which may be after the run's end.
expect_restored() {
  [ "$(cat "$work/stty_before")" = "$(cat "$work/stty_after")" ] ||
    fail "the terminal's settings were not restored"
  wait_until 10 pane_modes_are "0 1 1" ||
    fail "alternate screen, cursor, wrap are '$(pane_modes)', wanted '0 1 1'"
}

expect_exit() {
  [ "$exit_code" = "$1" ] || fail "exit code $exit_code, expected $1"
  tail -n 1 "$work/stderr" | grep -q -- "$2" ||
    fail "last line on stderr is '$(tail -n 1 "$work/stderr")', expected '$2'"
}

# headless_frame N ARGS...: frame N of a headless run with ARGS, as $work/headless/N.vga.
headless_frame() {
  local frame=$1
  shift
  "$program" --headless --frames $((frame + 1)) --dump "$work/headless" \
    --dump-frames "$frame-$frame" "$@" 2>"$work/headless.log" || fail "the headless run failed"
  printf -v frame_file '%s/headless/%06d.vga' "$work" "$frame"
}

# wait_for_capture CAPTURE COLUMNS ROWS: captures the pane until it shows the headless frame.
capture_shows() {
  tmux_ capture-pane -e -p -N -t "$run" >"$work/$1" &&
    "$CAPTURE_CHECK" "$work/$1" "$frame_file" "$2" "$3" --png "$work/$1.png" >"$work/$1.check" 2>&1
}
wait_for_capture() {
  wait_until 30 capture_shows "$@" && return 0
  cat "$work/$1.check" >&2
  fail "$1 does not show the headless frame $(basename "$frame_file") within 30 s"
}

# The run's time on the status line, in seconds: "blocksmoke  2.5 s  ...".
run_time_at_least() {
  local time
  time=$(tmux_ capture-pane -p -t "$run" | grep -oE "$name  [0-9]+\.[0-9] s" | tail -n 1 |
    grep -oE '[0-9]+\.[0-9]')
  [ -n "$time" ] && awk -v time="$time" -v least="$1" 'BEGIN { exit !(time >= least) }'
}

cheer=(--time 12:34:56.78)

case $case_name in
  Picture)
    # Paused at frame 70: the picture, decoded, is the headless frame 70; then it runs on
    # and Esc ends it, through cheerfire's fade, with the terminal as it was.
    start_program --terminal "${cheer[@]}" --start-at 70f --paused
    wait_for "paused" 10
    grep -q "half blocks in 24-bit colour (COLORTERM=truecolor)" "$work/stderr" ||
      fail "no line said which mode was chosen: $(cat "$work/stderr")"
    headless_frame 70 "${cheer[@]}"
    wait_for_capture paused.txt 160 50
    grep -q "^$name  1.0 s  paused" <(tmux_ capture-pane -p -t "$run" | sed -n 50p | sed 's/^ *//') ||
      fail "the status line is '$(tmux_ capture-pane -p -t "$run" | sed -n 50p)'"
    tmux_ send-keys -t "$run" C-F9
    sleep 0.5
    tmux_ send-keys -t "$run" Escape
    wait_exit 20
    expect_exit 0 "the program exited with code 0"
    expect_restored
    ;;

  Seek)
    # Held at frame 70, Ctrl+Right holds it 5 s on, Ctrl+Left back again and Ctrl+F7 one frame
    # further back, each by a fresh run from the start: each picture is the headless frame of
    # that number.
    start_program --terminal "${cheer[@]}" --start-at 70f --paused
    wait_for "1.0 s  paused at frame 70:" 10
    tmux_ send-keys -t "$run" C-Right
    wait_for "6.0 s  paused" 10
    headless_frame 420 "${cheer[@]}"
    wait_for_capture forward.txt 160 50
    tmux_ send-keys -t "$run" C-Left
    wait_for "1.0 s  paused" 10
    headless_frame 70 "${cheer[@]}"
    wait_for_capture back.txt 160 50
    tmux_ send-keys -t "$run" C-F7
    wait_for "paused at frame 69:" 10
    headless_frame 69 "${cheer[@]}"
    wait_for_capture step_back.txt 160 50
    # Ctrl+Down holds it where the next part of the show begins, as --events names the parts,
    # and the status line names it.
    "$program" --headless --frames 200 --events "$work/parts.tsv" "${cheer[@]}" \
      2>"$work/headless.log" || fail "the headless run failed"
    read -r next phase < <(awk -F'\t' 'NR > 1 { part = $NF; sub(/,.*/, "", part)
      if ($1 > 69 && last != "" && part != last) { print $1, $NF; exit } last = part }' \
      "$work/parts.tsv")
    [ -n "$next" ] || fail "the headless run has no part after frame 69"
    tmux_ send-keys -t "$run" C-Down
    wait_for "paused at frame $next:" 10
    wait_for "| $phase" 10
    headless_frame "$next" "${cheer[@]}"
    wait_for_capture next_part.txt 160 50
    tmux_ send-keys -t "$run" C-F9
    sleep 0.3
    tmux_ send-keys -t "$run" Escape
    wait_exit 20
    expect_exit 0 "the program exited with code 0"
    expect_restored
    ;;

  Resize)
    start_program --terminal "${cheer[@]}" --start-at 70f --paused
    wait_for "paused" 10
    headless_frame 70 "${cheer[@]}"
    tmux_ resize-window -t "$run" -x 100 -y 40
    wait_for_capture smaller.txt 100 40
    tmux_ resize-window -t "$run" -x 203 -y 61
    wait_for_capture larger.txt 203 61
    tmux_ send-keys -t "$run" C-c
    wait_exit 10
    expect_exit 130 "stopped by SIGINT"
    expect_restored
    ;;

  Signals)
    # Ctrl+C, SIGTERM and SIGHUP end the run as in the window, and so does every other signal
    # whose default is to end the process (SIGQUIT dumps its core after); a fatal signal still
    # gives the terminal back before the process dies of it.
    for signal in C-c TERM HUP USR1 QUIT SEGV; do
      start_program --terminal "${cheer[@]}"
      wait_for "Ctrl+C" 10
      sleep 0.3
      if [ "$signal" = C-c ]; then
        tmux_ send-keys -t "$run" C-c
      else
        kill -"$signal" "$(cat "$work/pid")"
      fi
      wait_exit 10
      case $signal in
        C-c) expect_exit 130 "stopped by SIGINT" ;;
        TERM) expect_exit 143 "stopped by SIGTERM" ;;
        HUP) expect_exit 129 "stopped by SIGHUP" ;;
        USR1) expect_exit 138 "stopped by SIGUSR1" ;;
        # The shell has its own word for the core dump after the run's last line.
        QUIT)
          [ "$exit_code" = 131 ] || fail "SIGQUIT: exit code $exit_code, expected 131"
          grep -q "stopped by SIGQUIT" "$work/stderr" || fail "SIGQUIT: no end line"
          ;;
        SEGV) [ "$exit_code" -ne 0 ] || fail "SIGSEGV: exit code 0" ;;
      esac
      expect_restored
    done
    ;;

  JobControl)
    # Ctrl+Z gives the terminal back and stops, as full-screen programs do; continued, the run
    # takes the terminal again and draws the whole picture, and Esc still ends it.
    job_control=1 start_program --terminal "${cheer[@]}"
    wait_for "Ctrl+C" 10
    pid=$(cat "$work/pid")
    tmux_ send-keys -t "$run" C-z
    wait_until 10 process_stopped "$pid"
    [ "$(awk '{ print $3 }' "/proc/$pid/stat")" = T ] || fail "Ctrl+Z did not stop the run"
    wait_until 10 pane_modes_are "0 1 1" ||
      fail "stopped, the screen's modes are '$(pane_modes)', wanted '0 1 1'"
    touch "$work/resume"
    wait_until 10 alternate_screen_on || fail "continued, the run did not take the screen again"
    wait_for "Ctrl+C" 10
    tmux_ send-keys -t "$run" Escape
    wait_exit 15
    expect_exit 0 "the program exited with code 0"
    expect_restored
    ;;

  EscTap)
    # One tap of Esc ends blocksmoke, which looks at the key once a step: the terminal reports
    # no release, so the key is held for one step's time.
    start_program --terminal
    # After its still start of 2 s.
    wait_until 30 run_time_at_least 2.5 || fail "the run never came 2.5 s in"
    tmux_ send-keys -t "$run" Escape
    wait_exit 10
    expect_exit 0 "the program exited with code 0"
    expect_restored
    ;;

  ConsoleLine)
    # A run-time error's line goes to the console, and stays on the screen the run gave back.
    start_program --terminal --heap 0
    wait_exit 10
    expect_exit 203 "the program exited with code 203"
    expect_restored
    wait_until 10 pane_shows_line_start "Runtime error 203 at " ||
      fail "the normal screen does not show the run-time error: $(tmux_ capture-pane -p -t "$run")"
    ;;

  NotATerminal)
    "$program" --terminal --frames 5 </dev/null >"$work/stdout" 2>"$work/stderr"
    exit_code=$?
    expect_exit 1 "standard output is not a terminal"
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "more than one line: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "wrote to standard output"
    ;;

  *)
    fail "no test case $case_name"
    ;;
esac
[ -z "${KEEP_WORK:-}" ] || keep=1
echo "PASS: $case_name"
