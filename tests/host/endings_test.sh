#!/usr/bin/env bash
# How a real program's run ends, seen from outside as a user's shell sees it: signals sent to
# its whole process group, a closed stderr, SIGKILL at random moments of a dump, a full disk,
# a stop signal while the key file is read from a FIFO.
# Each ending must leave every output whole.
#
#   endings_test.sh CASE PROGRAM
#
# On a failure the work directory is kept and named.
set -uo pipefail
# shellcheck source=../support/wait.sh
source "$(dirname "$0")/../support/wait.sh"

case_name=$1
program=$2
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/endings_${case_name}.XXXXXX")
keep=0
trap '[ "$keep" = 0 ] && rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "(files kept in $work)" >&2
  keep=1
  exit 1
}

# A run that goes on until it is stopped (a day of virtual time), the same every time.
endless=(--headless --time 12:34:56.78 --seconds 86400)

video_frames() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$1" 2>/dev/null
}

index_rows() { echo $(($(wc -l <"$1/index.tsv") - 1)); }
# has_rows DIR N: the dump in DIR has at least N rows in its index.
has_rows() { [ -s "$1/index.tsv" ] && [ "$(index_rows "$1")" -ge "$2" ]; }

# The index holds whole rows only, each naming a complete frame file; `spare` frame files may
# lie beyond it (a run killed between a file and its row).
check_dump() {
  local dir=$1 spare=$2
  [ -s "$dir/index.tsv" ] || fail "$dir has no index"
  [ "$(tail -c 1 "$dir/index.tsv" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "$dir/index.tsv ends in the middle of a row"
  [ "$(head -n 1 "$dir/index.tsv")" = "$(printf 'frame\ttime_us\tmode')" ] ||
    fail "$dir/index.tsv has no header"
  # One pass over the directory: a subprocess per row would take minutes for a long dump.
  local bad
  bad=$(find "$dir" -maxdepth 1 -name '*.vga' -printf '%f %s\n' |
    awk -v index_file="$dir/index.tsv" '
      { size[$1] = $2 }
      END {
        while ((getline row < index_file) > 0) {
          if (row ~ /^frame/) continue
          split(row, field, "\t")
          name = sprintf("%06d.vga", field[1])
          if (size[name] != 66304) { print "row " field[1] " names no whole " name; exit }
        }
      }')
  [ -z "$bad" ] || fail "$dir: $bad"
  local files rows
  files=$(find "$dir" -name '*.vga' | wc -l)
  rows=$(index_rows "$dir")
  [ "$files" -ge "$rows" ] && [ "$files" -le $((rows + spare)) ] ||
    fail "$dir holds $files frame files for $rows rows"
}

# The events file holds its header, then whole rows only, one for each frame from 0 on.
check_events() {
  local file=$1
  [ -s "$file" ] || fail "$file is missing"
  [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || fail "$file ends in the middle of a row"
  [ "$(head -n 1 "$file" | cut -f 1-2)" = "$(printf 'frame\ttime_us')" ] || fail "$file has no header"
  local bad
  bad=$(awk -F '\t' -v columns="$(head -n 1 "$file" | awk -F '\t' '{ print NF }')" '
    NR > 1 && (NF != columns || $1 != NR - 2) { print "row " NR - 1 " is " $0; exit }' "$file")
  [ -z "$bad" ] || fail "$file: $bad"
}

event_rows() { echo $(($(wc -l <"$1") - 1)); }

case $case_name in
  GroupSignals)
    # As Ctrl+C, a terminal's hang-up or a service manager's stop reach it: the whole group.
    for signal in INT TERM HUP; do
      dir="$work/$signal"
      mkdir -p "$dir"
      setsid "$program" "${endless[@]}" --video "$dir/run.mkv" --dump "$dir/dump" \
        --events "$dir/events.tsv" 2>"$dir/stderr" &
      pid=$!
      sleep 1.5
      wait_until 60 has_rows "$dir/dump" 1 || fail "SIG$signal: no frame in the dump after 60 s"
      kill "-$signal" -- "-$pid"
      wait "$pid"
      code=$?
      want=$((128 + $(kill -l "$signal")))
      [ "$code" = "$want" ] || fail "SIG$signal: exit code $code, expected $want"
      tail -n 1 "$dir/stderr" | grep -q "stopped by SIG$signal after" ||
        fail "SIG$signal: last line '$(tail -n 1 "$dir/stderr")'"
      check_dump "$dir/dump" 0
      rows=$(index_rows "$dir/dump")
      frames=$(video_frames "$dir/run.mkv") || fail "SIG$signal: the video does not play"
      [ "$rows" -gt 0 ] && [ "$frames" = "$rows" ] ||
        fail "SIG$signal: the video holds $frames frames, the dump $rows"
      check_events "$dir/events.tsv"
      [ "$(event_rows "$dir/events.tsv")" = "$rows" ] ||
        fail "SIG$signal: the events hold $(event_rows "$dir/events.tsv") rows, the dump $rows"
      [ -z "$(find "$dir" -name '*partial*')" ] || fail "SIG$signal: a .partial file stayed behind"
    done
    ;;

  KeyFileFifo)
    # --keys from a FIFO waits for its writer, and then for each piece a slow writer sends: a
    # stop signal in either wait ends the run as it ends one that has started, in one line,
    # with nothing written.
    for signal in INT TERM HUP; do
      for wait_for in writer bytes; do
        dir="$work/${signal}_$wait_for"
        mkdir -p "$dir"
        mkfifo "$dir/keys"
        writer=
        if [ "$wait_for" = bytes ]; then
          # Half a line, and the writer keeps the FIFO open.
          (printf 'esc:down@1' && touch "$dir/written" && exec sleep 60) >"$dir/keys" &
          writer=$!
        fi
        "$program" "${endless[@]}" --keys "@$dir/keys" --dump "$dir/dump" 2>"$dir/stderr" &
        pid=$!
        # Until the program sleeps in its wait for the FIFO (a poll, a pipe's read, an open's
        # wait for a writer); with a writer, once what it wrote has woken the program and been
        # read (it sleeps again only after the read).
        state=
        for _ in $(seq 400); do
          if [ "$wait_for" = writer ] || [ -e "$dir/written" ]; then
            state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null):$(cat "/proc/$pid/wchan" 2>/dev/null)
            case $state in S:*poll* | S:*pipe* | S:*partner* | S:*fifo*) break ;; esac
          fi
          sleep 0.05
        done
        case $state in
          S:*poll* | S:*pipe* | S:*partner* | S:*fifo*) ;;
          *) fail "SIG$signal waiting for the $wait_for: never seen waiting (state '$state')" ;;
        esac
        kill "-$signal" "$pid"
        wait "$pid"
        code=$?
        [ -n "$writer" ] && kill "$writer" 2>/dev/null
        want=$((128 + $(kill -l "$signal")))
        [ "$code" = "$want" ] || fail "SIG$signal waiting for the $wait_for: exit code $code, expected $want"
        [ "$(cat "$dir/stderr")" = "$name: stopped by SIG$signal while reading $dir/keys for --keys" ] ||
          fail "SIG$signal waiting for the $wait_for: stderr '$(cat "$dir/stderr")'"
        [ ! -e "$dir/dump" ] || fail "SIG$signal waiting for the $wait_for: the dump was started"
      done
    done
    ;;

  ClosedStderr)
    # The reader of stderr is gone before the last line: the run still ends with its own code.
    "$program" --headless --frames 40 --dump "$work/dump" 2>&1 | true
    code=${PIPESTATUS[0]}
    [ "$code" = 0 ] || fail "exit code $code with stderr closed, expected 0"
    check_dump "$work/dump" 0
    [ "$(index_rows "$work/dump")" = 40 ] || fail "the dump holds $(index_rows "$work/dump") rows"
    ;;

  KilledDump)
    # SIGKILL cannot be caught: whatever the moment, the index tells only the truth, and at
    # most the newest frame file lies beyond it. A run into such a directory afterwards clears
    # the leftovers and holds exactly its own frames.
    for delay in 0.15 0.3 0.45 0.7 1.1; do
      dir="$work/dump_$delay"
      "$program" "${endless[@]}" --dump "$dir" 2>/dev/null &
      pid=$!
      sleep "$delay"
      kill -KILL "$pid"
      wait "$pid" 2>/dev/null
      # Killed before it began, a run leaves no index and no frame.
      if [ -e "$dir/index.tsv" ] || [ -n "$(find "$dir" -name '*.vga' 2>/dev/null)" ]; then
        check_dump "$dir" 1
      fi
    done
    # And once the dump is under way for certain, so that the next run finds frames to clear.
    dir="$work/dump_reused"
    "$program" "${endless[@]}" --dump "$dir" 2>/dev/null &
    pid=$!
    wait_until 60 has_rows "$dir" 2 || fail "no frame in the dump after 60 s"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    check_dump "$dir" 1
    "$program" --headless --frames 5 --dump "$dir" 2>"$work/stderr" ||
      fail "the run after the kills failed: $(cat "$work/stderr")"
    check_dump "$dir" 0
    [ "$(find "$dir" -type f | wc -l)" = 6 ] ||
      fail "the reused directory holds $(ls "$dir" | tr '\n' ' ')"
    tail -n 1 "$work/stderr" | grep -q 'of an earlier run removed from' ||
      fail "the last line does not say that earlier frames were removed"
    ;;

  FullDisk)
    # A small filesystem of its own, in a private mount namespace (as root or not).
    if ! unshare -rm true 2>/dev/null; then
      echo "SKIP: no private mount namespace here"
      exit 77
    fi
    mkdir -p "$work/disk"
    # The filesystem lives only as long as its namespace: the outputs are copied out of it.
    unshare -rm sh -c '
      mount -t tmpfs -o size=600k tmpfs "$1/disk" || exit 99
      "$2" --headless --frames 100 --dump "$1/disk/dump" --video "$1/disk/run.mp4" 2>"$1/stderr"
      code=$?
      cp -a "$1/disk" "$1/seen"
      rm -rf "$1/disk/"*
      "$2" --headless --time 12:34:56.78 --frames 3000 --video "$1/disk/alone.mp4" \
        2>"$1/video_stderr"
      echo $? >"$1/video_code"
      cp -a "$1/disk" "$1/seen_video"
      rm -rf "$1/disk/"*
      "$2" --headless --time 12:34:56.78 --frames 20000 --events "$1/disk/events.tsv" \
        2>"$1/events_stderr"
      echo $? >"$1/events_code"
      cp -a "$1/disk" "$1/seen_events"
      exit $code' sh "$work" "$program"
    code=$?
    [ "$code" = 99 ] && { echo "SKIP: cannot mount a small filesystem here"; exit 77; }
    [ "$code" = 1 ] || fail "exit code $code on a full disk, expected 1"
    tail -n 2 "$work/stderr" | grep -q 'No space left on device' ||
      fail "the error gives no reason: $(cat "$work/stderr")"
    check_dump "$work/seen/dump" 0
    [ "$(index_rows "$work/seen/dump")" -gt 0 ] || fail "nothing was dumped before the disk filled"
    [ -z "$(find "$work/seen" -name '*partial*')" ] || fail "a full disk left a .partial file"
    # The video, when it fitted, holds the frames taken up to the failure, as the dump does.
    if [ -e "$work/seen/run.mp4" ]; then
      frames=$(video_frames "$work/seen/run.mp4") || fail "the video does not play"
      [ "$frames" = "$(index_rows "$work/seen/dump")" ] ||
        fail "the video holds $frames frames, the dump $(index_rows "$work/seen/dump")"
    fi
    # The encoder itself runs out of room: one line, with its own last word, and no file.
    [ "$(cat "$work/video_code")" = 1 ] || fail "video on a full disk: exit $(cat "$work/video_code")"
    [ "$(wc -l <"$work/video_stderr")" = 1 ] &&
      grep -q 'cannot write .*alone.mp4: ffmpeg: .' "$work/video_stderr" ||
      fail "video on a full disk: ffmpeg's last line is not shown: $(cat "$work/video_stderr")"
    [ -z "$(ls "$work/seen_video")" ] || fail "video on a full disk left $(ls "$work/seen_video")"
    # The events fill the disk in the middle of a batch of rows: what is left is whole rows.
    [ "$(cat "$work/events_code")" = 1 ] ||
      fail "events on a full disk: exit $(cat "$work/events_code")"
    tail -n 1 "$work/events_stderr" | grep -q 'cannot write .*events.tsv: No space left on device' ||
      fail "events on a full disk: $(cat "$work/events_stderr")"
    check_events "$work/seen_events/events.tsv"
    [ "$(event_rows "$work/seen_events/events.tsv")" -gt 1000 ] ||
      fail "events on a full disk: only $(event_rows "$work/seen_events/events.tsv") rows kept"
    ;;

  *)
    fail "no test case $case_name"
    ;;
esac
echo "PASS: $case_name"
