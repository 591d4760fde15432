#!/usr/bin/env bash
# Every example command the guides give a reader, run as the reader would run it: the command
# blocks and inline commands of README.md, docs/*.md and the installed README, the EXAMPLES of
# the manual pages, and any command line in --help.
#
#   examples_test.sh BUILD_DIR
#
# A headless example runs for real in a scratch directory and must end by itself with exit
# code 0 within the time allowed (an example that never ends is the fault this catches). A
# window or terminal example cannot end without a hand, so the program judges it with
# --check-options. Exit 77 means ffmpeg, which the --video examples need, is missing.
set -uo pipefail

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
programs=(blocksmoke cheerfire bannershow)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v ffmpeg >/dev/null || { echo "SKIP: no ffmpeg"; exit 77; }

program_pattern="(build/[a-z]+/(blocksmoke|cheerfire|bannershow)/)?(blocksmoke|cheerfire|bannershow)"

# Lines "FILE<TAB>COMMAND", one for each example.
{
  for file in "$source_dir"/README.md "$source_dir"/CONTRIBUTING.md "$source_dir"/docs/*.md "$source_dir"/packaging/README.user.md; do
    name=${file#"$source_dir"/}
    # Indented command blocks, then commands in backquotes.
    grep -E "^    +$program_pattern( |$)" "$file" | sed -E 's/^ +//; s/ +#.*$//' |
      sed "s|^|$name\t|"
    grep -oE "\`$program_pattern( [^\`]*)?\`" "$file" | tr -d '`' |
      grep -E "^$program_pattern( --|$)" | sed "s|^|$name\t|"
  done
  for file in "$source_dir"/packaging/man/*.h2m; do
    name=${file#"$source_dir"/}
    grep -E "^\.B $program_pattern( |$)" "$file" | sed -E 's/^\.B //; s/\\-/-/g' |
      sed "s|^|$name\t|"
  done
  for program in "${programs[@]}"; do
    "$build_dir/$program/$program" --help | grep -E "^ +$program( --|$)" | sed -E 's/^ +//' |
      sed "s|^|$program --help\t|"
  done
} | sort -u >"$work/examples"

count=$(wc -l <"$work/examples")
# Every guide above holds examples; none found means this script no longer reads them.
[ "$count" -ge 10 ] || { echo "FAIL: only $count examples found:" >&2; cat "$work/examples" >&2; exit 1; }

failures=0
index=0
while IFS=$'\t' read -r where command; do
  index=$((index + 1))
  read -r -a words <<<"$command"
  program=$(basename "${words[0]}")
  binary=$build_dir/$program/$program
  args=("${words[@]:1}")
  run_dir=$work/run$index
  mkdir -p "$run_dir"
  headless=0
  for word in "${args[@]}"; do [ "$word" = --headless ] && headless=1; done
  if [ "$headless" = 1 ]; then
    (cd "$run_dir" && timeout 300 "$binary" "${args[@]}" >"$run_dir/stdout" 2>"$run_dir/stderr")
  else
    (cd "$run_dir" && "$binary" "${args[@]}" --check-options >"$run_dir/stdout" 2>"$run_dir/stderr")
  fi
  status=$?
  if [ "$status" != 0 ]; then
    how="exit code $status"
    [ "$status" = 124 ] && how="still running after 300 s"
    echo "FAIL: $where: '$command': $how" >&2
    sed 's/^/  stderr: /' "$run_dir/stderr" | tail -n 5 >&2
    failures=$((failures + 1))
  fi
  rm -rf "$run_dir"
done <"$work/examples"

if [ "$failures" -gt 0 ]; then
  echo "$failures of $count examples failed" >&2
  exit 1
fi
echo "$count examples ran"
