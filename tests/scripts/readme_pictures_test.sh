#!/usr/bin/env bash
# The README's pictures and links, as a reader of the repository meets them.
#
#   readme_pictures_test.sh CASE BUILD_DIR
#
# Pictures: tools/make_readme_pictures.sh, run against BUILD_DIR, makes exactly the pictures that
# are committed in docs/, pixel for pixel. Pixels rather than bytes: the runs are the same on
# every machine, but another libpng or zlib may pack the same pixels into other bytes.
# Links: every link and picture of README.md, CONTRIBUTING.md and docs/*.md that points into
# the repository names a file that is there, and a heading of it where it names one.
# Exit 77 means a tool the case needs is missing (setup.sh installs it).
set -uo pipefail

case_name=$1
build_dir=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

case "$case_name" in

Pictures)
  command -v compare >/dev/null || { echo "SKIP: no compare (imagemagick)"; exit 77; }
  if ! "$source_dir/tools/make_readme_pictures.sh" "$build_dir" "$work/made" >"$work/made.log" 2>&1; then
    echo "FAIL: make_readme_pictures.sh: $(cat "$work/made.log")" >&2
    exit 1
  fi
  for program in blocksmoke cheerfire bannershow; do
    made=$work/made/$program.png
    committed=$source_dir/docs/$program.png
    [ -f "$made" ] || { fail "no $program.png made: $(cat "$work/made.log")"; continue; }
    size=$(identify -format '%wx%h' "$made")
    [ "$size" = 640x480 ] || fail "$program.png is $size, not 640x480"
    # A frame picked from a blank or still-black stretch of a program shows nothing.
    colours=$(identify -format %k "$made")
    [ "$colours" -ge 16 ] || fail "$program.png has $colours colours: a blank moment?"
    if ! differing=$(compare -metric AE "$committed" "$made" null: 2>&1); then
      fail "docs/$program.png differs from the program's frame in $differing pixels:" \
        "run tools/make_readme_pictures.sh and look at the new picture"
    fi
  done
  ;;

Links)
  # GitHub's anchor for a heading: lower case, no punctuation but - and _, blanks as -.
  slug() { tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'; }
  for page in "$source_dir/README.md" "$source_dir/CONTRIBUTING.md" "$source_dir"/docs/*.md; do
    dir=$(dirname "$page")
    name=${page#"$source_dir"/}
    # Code blocks and spans hold no links.
    links=$(sed -e '/^    /d' -e 's/`[^`]*`//g' "$page" | grep -o '\]([^)]*)' | sed 's/^](\(.*\))$/\1/')
    for link in $links; do
      case "$link" in http://* | https://* | mailto:*) continue ;; esac
      target=${link%%#*}
      anchor=${link#"$target"}
      anchor=${anchor#\#}
      file=$dir/$target
      [ -n "$target" ] || file=$page
      [ -e "$file" ] || { fail "$name links to $link: no such file"; continue; }
      [ -n "$anchor" ] || continue
      sed -n 's/^#\{1,6\} //p' "$file" | slug | grep -qx -- "$anchor" ||
        fail "$name links to $link: no such heading in $target"
    done
  done
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $case_name"
