#!/usr/bin/env bash
# Outputs against what a hostile or careless command line and machine bring: output paths that
# are devices, files where directories go, an output over the key file the run reads, a second
# run into the outputs of a run still going (and of one killed), a file size limit, and too
# little memory. Each must end in one line and its exit code, with every file whole.
#
#   hostile_outputs_test.sh CASE PROGRAM
#
# On a failure the work directory is kept and named.
set -uo pipefail
# shellcheck source=../support/wait.sh
source "$(dirname "$0")/../support/wait.sh"

case_name=$1
program=$2
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/hostile_${case_name}.XXXXXX")
keep=0
started=()
# The runs this script started in the background end with it, whatever it ends with.
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  [ "$keep" = 0 ] && rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*" >&2
  echo "(files kept in $work)" >&2
  keep=1
  exit 1
}

endless=(--headless --time 12:34:56.78 --seconds 86400)
index_rows() { echo $(($(wc -l <"$1/index.tsv") - 1)); }
has_rows() { [ -s "$1/index.tsv" ] && [ "$(index_rows "$1")" -ge "$2" ]; }
ends_in_line_break() { [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]; }

# run_one CODE PATTERN ARGS...: the run ends with CODE and one line on stderr matching PATTERN.
run_one() {
  local want=$1 pattern=$2
  shift 2
  "$program" "$@" >/dev/null 2>stderr
  local code=$?
  [ "$code" = "$want" ] || fail "$*: exit code $code, expected $want: $(cat stderr)"
  [ "$(wc -l <stderr)" = 1 ] || fail "$*: not one line: $(cat stderr)"
  grep -Eq -- "$pattern" stderr || fail "$*: '$(cat stderr)' does not match '$pattern'"
}

case $case_name in
  Refusals)
    # Each is refused with exit 2 by --check-options and by the run alike, before anything is
    # written: the key file the run reads is still there as it was.
    printf 'esc@3\n' >k.keys
    mkdir d
    cp k.keys d/000001.vga
    ln k.keys linked.tsv
    printf 'a plain file\n' >plain
    keys_sum=$(cat k.keys d/000001.vga | sha256sum)
    before=$(find . | sort)
    # exit code of the run | expected pattern | options. --check-options refuses each with 2;
    # the run refuses a bad command line with 2 and ends with 1 at a place it cannot write.
    cases=(
      "1|--png: /dev/null exists and is not a directory|--headless --png /dev/null"
      "1|--dump: plain exists and is not a directory|--headless --dump plain"
      "1|--dump: cannot write plain/frames: Not a directory|--headless --dump plain/frames"
      "1|--events: cannot write plain/e.tsv: Not a directory|--headless --events plain/e.tsv"
      "2|--events: k.keys is the --keys file k.keys|--headless --events k.keys --keys @k.keys"
      "2|--events: linked.tsv is the --keys file k.keys|--headless --events linked.tsv --keys @k.keys"
      "2|--dump: d holds the --keys file d/000001.vga|--headless --dump d --keys @d/000001.vga"
      "2|--dump: \\. holds the --keys file d/000001.vga|--headless --dump . --keys @d/000001.vga"
      "2|--record-keys: k.keys is the --keys file|--record-keys k.keys --keys @k.keys"
      "2|--record-keys: e.tsv.lock is the lock file that holds the --events file|--record-keys e.tsv.lock --events e.tsv"
    )
    for entry in "${cases[@]}"; do
      run_code=${entry%%|*}
      entry=${entry#*|}
      pattern=${entry%%|*}
      read -ra options <<<"${entry#*|}"
      run_one 2 "^$name: $pattern" --check-options "${options[@]}"
      # --record-keys needs a live run; its refusal comes before any screen is opened.
      if [ "$run_code" = 2 ]; then
        run_one 2 "^$name: $pattern" "${options[@]}" --frames 3
      else
        run_one 1 "^$name: .*(${options[1]}|${options[2]})" "${options[@]}" --frames 3
      fi
    done
    run_one 2 "^$name: --screenshots: /dev/null exists and is not a directory" \
      --check-options --screenshots /dev/null
    # A place that cannot be written, on a read-only filesystem of a private mount namespace
    # (as root or not): judged as the run meets it.
    mkdir ro
    if unshare -rm true 2>/dev/null; then
      unshare -rm sh -c '
        mount -t tmpfs -o size=64k,ro tmpfs ro || exit 99
        for output in "--dump ro/d" "--events ro/e.tsv" "--video ro/new/v.mkv"; do
          "$1" --check-options --headless $output 2>>check.stderr || echo $? >>check.codes
        done' sh "$program"
      if [ $? != 99 ]; then
        [ "$(cat check.codes 2>/dev/null | tr '\n' ' ')" = "2 2 2 " ] ||
          fail "a read-only place: $(cat check.stderr)"
        [ "$(grep -c 'cannot write ro/.*Read-only file system$' check.stderr)" = 3 ] ||
          fail "a read-only place: $(cat check.stderr)"
      fi
      rm -f check.codes check.stderr
    fi
    rmdir ro
    [ "$(cat k.keys d/000001.vga | sha256sum)" = "$keys_sum" ] || fail "the key files were changed"
    [ "$(find . ! -name stderr | sort)" = "$before" ] ||
      fail "a refused run left $(diff <(echo "$before") <(find . ! -name stderr | sort))"
    ;;

  OneRunPerOutput)
    # A run going, and a second one into each of its outputs: refused in one line that names
    # the first by its pid, the first's outputs its own to the end.
    "$program" "${endless[@]}" --dump dump --png png --events events.tsv --video run.mkv \
      2>first.stderr &
    first=$!
    started+=("$first")
    wait_until 60 has_rows dump 2 || fail "no frame in the dump after 60 s"
    for output in "--dump dump" "--png png" "--events events.tsv" "--video run.mkv" \
      "--dump dump/../dump" "--events ./events.tsv"; do
      read -ra options <<<"$output"
      run_one 2 "^$name: ${options[0]}: .* is being written by $name \\(pid $first\\)" \
        --headless --frames 3 "${options[@]}"
      run_one 2 "being written by $name \\(pid $first\\)" --check-options --headless "${options[@]}"
    done
    [ -e events.tsv.lock ] || fail "no lock file beside events.tsv"
    kill -TERM "$first"
    wait "$first"
    code=$?
    [ "$code" = 143 ] || fail "the first run ended with $code: $(cat first.stderr)"
    grep -q 'removed' first.stderr && fail "the first run removed something: $(cat first.stderr)"
    rows=$(index_rows dump)
    [ "$(find dump -name '*.vga' | wc -l)" = "$rows" ] || fail "the dump holds more files than rows"
    [ "$(find png -name '*.png' | wc -l)" = "$rows" ] || fail "--png holds another run's frames"
    [ ! -e events.tsv.lock ] && [ ! -e run.mkv.lock ] || fail "a lock file stayed after the run"
    # Killed, a run holds nothing: the next one takes its outputs and clears its frames.
    "$program" "${endless[@]}" --dump dump --events events.tsv 2>/dev/null &
    killed=$!
    started+=("$killed")
    wait_until 60 has_rows dump 2 || fail "no frame in the dump of the run to be killed"
    kill -KILL "$killed"
    wait "$killed" 2>/dev/null
    "$program" --headless --frames 5 --dump dump --events events.tsv 2>after.stderr ||
      fail "the run after SIGKILL failed: $(cat after.stderr)"
    grep -q 'frame files of an earlier run removed from dump' after.stderr ||
      fail "the run after SIGKILL says $(cat after.stderr)"
    [ "$(index_rows dump)" = 5 ] && [ "$(find dump -type f | wc -l)" = 6 ] ||
      fail "the dump after SIGKILL holds $(find dump -type f | wc -l) files"
    [ ! -e events.tsv.lock ] || fail "the run after SIGKILL left the lock file"
    ;;

  FileSizeLimit)
    # ulimit -f in a child: the limit is a full disk, never SIGXFSZ (exit 153).
    limit_kib=200
    for output in "--events events.tsv" "--dump dump" "--video run.mp4" \
      "--video run.mkv"; do
      read -ra options <<<"$output"
      (
        ulimit -f "$limit_kib"
        exec "$program" --headless --time 12:34:56.78 --frames 30000 "${options[@]}"
      ) 2>stderr
      code=$?
      [ "$code" = 1 ] || fail "$output: exit code $code under ulimit -f: $(cat stderr)"
      [ "$(wc -l <stderr)" = 1 ] || fail "$output: not one line: $(cat stderr)"
      grep -q "^$name: cannot write .*File too large" stderr || fail "$output: $(cat stderr)"
      [[ $output == --video* ]] && { grep -q ": ffmpeg: " stderr || fail "$output: $(cat stderr)"; }
      [ -z "$(find . -name '*.partial*')" ] || fail "$output: left $(find . -name '*.partial*')"
    done
    ends_in_line_break events.tsv || fail "events.tsv ends in the middle of a row"
    ends_in_line_break dump/index.tsv || fail "the index ends in the middle of a row"
    [ "$(find dump -name '*.vga' | wc -l)" = "$(index_rows dump)" ] ||
      fail "the dump holds a frame without its row"
    [ ! -e run.mp4 ] && [ ! -e run.mkv ] || fail "a video cut by the limit took its name"
    # The fire's frames grow past 16 KiB as PNG files within its first few seconds.
    (
      ulimit -f 16
      exec "$program" --headless --time 12:34:56.78 --frames 1000 --png png
    ) 2>stderr
    code=$?
    [ "$code" = 1 ] && grep -Eq "^$name: cannot write png/[0-9]{6}.png: File too large$" stderr ||
      fail "--png under ulimit -f 16: exit $code: $(cat stderr)"
    [ -z "$(find png -name '*.partial')" ] || fail "--png under ulimit -f 16 left a .partial file"
    for file in png/*.png; do
      tail -c 12 "$file" | grep -q IEND || fail "$file is cut short"
    done
    ;;

  OutOfMemory)
    # A sanitizer's runtime reserves more address space than any such limit: nothing to see.
    # (ldd's whole output first: grep -q ending the pipe early fails it under pipefail.)
    if [[ $(ldd "$program") == *libasan* ]]; then
      echo "SKIP: under AddressSanitizer"
      exit 77
    fi
    awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "a@%df,b@%df\n", 3 * i + 1, 3 * i + 2 }' \
      >big.keys
    (
      ulimit -v 60000
      exec "$program" --headless --frames 10 --keys @big.keys --dump dump
    ) 2>stderr
    code=$?
    [ "$code" = 1 ] || fail "exit code $code out of memory: $(cat stderr)"
    [ "$(cat stderr)" = "$name: out of memory: the host could not have the memory it asked for" ] ||
      fail "out of memory: $(cat stderr)"
    [ ! -e dump ] || fail "the dump was started"
    ;;

  *)
    fail "no test case $case_name"
    ;;
esac
echo "PASS: $case_name"
