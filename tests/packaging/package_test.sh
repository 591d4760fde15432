#!/usr/bin/env bash
# The programs as `cmake --install` and the .deb lay them down, checked the way a user and
# Debian's own tools meet them.
#
#   package_test.sh CASE BUILD_DIR VERSION PROGRAMS
#
# BUILD_DIR is an already-built release tree; PROGRAMS is its VGA_PROGRAMS list. Every case
# works in a directory of its own, so nothing it writes is shared with another test.
set -uo pipefail

case_name=$1
build_dir=$2
version=$3
IFS=';' read -r -a programs <<<"$4"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  done
}

icon_sizes=(32 48 64 128 256)
metainfo=usr/share/metainfo/org.vgademos.vgademos.metainfo.xml

# Every file the install lays down with prefix /usr, sorted.
expected_files() {
  local program size file
  {
    for program in "${programs[@]}"; do
      echo "usr/bin/$program"
      echo "usr/share/applications/$program.desktop"
      for size in "${icon_sizes[@]}"; do echo "usr/share/icons/hicolor/${size}x$size/apps/$program.png"; done
      echo "usr/share/man/man1/$program.1.gz"
    done
    for file in README.md LICENSE NOTICE copyright changelog.gz; do echo "usr/share/doc/vgademos/$file"; done
    for program in "${programs[@]}"; do echo "usr/share/doc/vgademos/$program.png"; done
    echo "$metainfo"
  } | LC_ALL=C sort
}

# install_tree: the build tree installed with prefix /usr under $work/root, stripped as in the
# package.
install_tree() {
  need cmake
  if ! DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr --strip >install.log 2>&1; then
    cat install.log >&2
    echo "FAIL: cmake --install" >&2
    exit 1
  fi
  prefix=$work/root/usr
}

# A fixed run whose frames depend on nothing but the program (cheerfire reads the time of day).
run_args=(--headless --frames 200 --time 12:34:56.78)

case "$case_name" in

InstalledFrames)
  # Run by name from PATH in an empty directory with a bare environment, as a user would: the
  # frames must be the build tree's, byte for byte, so the installed binary needs nothing that
  # lies beside the build.
  install_tree
  mkdir elsewhere
  for program in "${programs[@]}"; do
    "$build_dir/$program/$program" "${run_args[@]}" --dump "built-$program" 2>"built-$program.err" ||
      fail "$program in the build tree: exit $?: $(cat "built-$program.err")"
    found=$(cd elsewhere && env -i PATH="$prefix/bin:/usr/bin:/bin" sh -c "command -v $program")
    [ "$found" = "$prefix/bin/$program" ] || fail "$program on PATH is '$found', not the installed one"
    (cd elsewhere && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work" \
      "$program" "${run_args[@]}" --dump "$program" </dev/null 2>"../installed-$program.err") ||
      fail "installed $program: exit $?: $(cat "installed-$program.err")"
    frames=$(find "built-$program" -name '*.vga' | wc -l)
    [ "$frames" -eq 200 ] || fail "$program wrote $frames frames in the build tree, wanted 200"
    diff -r "built-$program" "elsewhere/$program" >/dev/null ||
      fail "installed $program's frames differ from the build tree's: $(diff -rq "built-$program" "elsewhere/$program" | head -3)"
  done
  ;;

InstalledFiles)
  need desktop-file-validate appstreamcli man file identify
  install_tree
  (cd root && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort) >installed.txt
  expected_files >expected.txt
  diff expected.txt installed.txt >files.diff || fail "installed files (< missing, > extra): $(cat files.diff)"
  wrong_modes=$(cd root && find . -mindepth 1 \( -type d ! -perm 755 \) -o \
    \( -type f -path './usr/bin/*' ! -perm 755 \) -o \( -type f ! -path './usr/bin/*' ! -perm 644 \))
  [ -z "$wrong_modes" ] || fail "modes other than 755 for programs and directories, 644 for files: $wrong_modes"

  for program in "${programs[@]}"; do
    entry=$prefix/share/applications/$program.desktop
    if [ -f "$entry" ]; then
      desktop-file-validate "$entry" >validate.out 2>&1 || fail "$program.desktop: $(cat validate.out)"
      [ -s validate.out ] && fail "$program.desktop: $(cat validate.out)"
      exec_line=$(sed -n 's/^Exec=//p' "$entry")
      [ -x "$prefix/bin/${exec_line%% *}" ] || fail "$program.desktop runs '$exec_line', which is not installed"
      icon=$(sed -n 's/^Icon=//p' "$entry")
      for size in "${icon_sizes[@]}"; do
        png=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
        file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size," ||
          fail "$program's $size px icon is $(file -b "$png" 2>&1)"
      done
      # A frame picked from a blank or still-black stretch of a program gives a flat icon.
      colours=$(identify -format %k "$prefix/share/icons/hicolor/256x256/apps/$icon.png" 2>&1)
      [ "$colours" -ge 4 ] 2>/dev/null || fail "$program's icon has $colours colours: a blank frame?"
    fi

    page=$prefix/share/man/man1/$program.1.gz
    [ -f "$page" ] || continue
    MANWIDTH=80 man --warnings -l "$page" >"$program.man" 2>"$program.man.err" ||
      fail "man $program: exit $?"
    [ -s "$program.man.err" ] && fail "man --warnings on $program's page: $(head -5 "$program.man.err")"
    # The page must be made from this very binary: every option of --help, and its version.
    for option in $("$build_dir/$program/$program" --help | grep -o -- ' --[a-z][a-z-]*' | sort -u); do
      grep -q -- "$option" "$program.man" || fail "$program's page lacks $option"
    done
    for text in "EXIT STATUS" "RAW DUMP FORMAT" "EXAMPLES" "$program $version"; do
      grep -q -- "$text" "$program.man" || fail "$program's page lacks '$text'"
    done
  done

  # The README is the installed programs' own: every link and picture in it is a file beside it,
  # and it names every program and each of its options.
  doc=$prefix/share/doc/vgademos
  for link in $(grep -o '\]([^)]*)' "$doc/README.md" | sed 's/^](\(.*\))$/\1/'); do
    [ -f "$doc/$link" ] || fail "the installed README links to $link, which is not beside it"
  done
  for program in "${programs[@]}"; do
    grep -q "($program.png)" "$doc/README.md" || fail "the installed README shows no picture of $program"
    for option in $("$build_dir/$program/$program" --help | grep -o -- ' --[a-z][a-z-]*' | sort -u); do
      grep -q -- "$option" "$doc/README.md" || fail "the installed README lacks $option"
    done
  done

  appstreamcli validate --no-net "root/$metainfo" >appstream.out 2>&1 ||
    fail "appstreamcli validate: $(cat appstream.out)"
  grep -q "<release version=\"$version\"" "root/$metainfo" ||
    fail "the metainfo's release is not $version: $(grep '<release ' "root/$metainfo")"
  for launchable in $(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "root/$metainfo"); do
    [ -f "$prefix/share/applications/$launchable" ] || fail "the metainfo launches $launchable, which is not installed"
  done
  ;;

Deb)
  need cpack dpkg-deb lintian file
  if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >cpack.log 2>&1; then
    cat cpack.log >&2
    echo "FAIL: cpack" >&2
    exit 1
  fi
  deb=$work/package/vgademos_${version}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || { echo "FAIL: no $deb: $(ls "$work/package")" >&2; exit 1; }

  # Every warning fixed or overridden with its reason; an override that no longer matches
  # anything is reported too, so none outlives its cause.
  lintian --fail-on error,warning --display-info --pedantic "$deb" >lintian.out 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' lintian.out)"
  grep -E 'unused-override|mismatched-override' lintian.out && fail "stale lintian override"

  dpkg-deb -c "$deb" >contents.txt || fail "dpkg-deb -c"
  awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' contents.txt | LC_ALL=C sort >files.txt
  { expected_files; echo "usr/share/lintian/overrides/vgademos"; } | LC_ALL=C sort >expected.txt
  diff expected.txt files.txt >files.diff || fail "package files (< missing, > extra): $(cat files.diff)"
  awk '$2 != "root/root" { print "owner: " $0 }
       $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "mode: " $0 }
       $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print "mode: " $0 }
       $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print "mode: " $0 }
       $1 !~ /^[-d]/ { print "not a file or directory: " $0 }' contents.txt >modes.txt
  [ -s modes.txt ] && fail "package entries: $(cat modes.txt)"

  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), project $version"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libpng16-16 libsdl2-2.0-0; do
    [[ "$depends" == *"$library ("* ]] || fail "Depends lacks $library with a version: '$depends'"
  done
  [ "$(dpkg-deb -f "$deb" Recommends)" = ffmpeg ] || fail "Recommends: '$(dpkg-deb -f "$deb" Recommends)'"

  dpkg-deb -x "$deb" data || fail "dpkg-deb -x"
  for program in "${programs[@]}"; do
    file -b "data/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "data/usr/bin/$program")"
  done
  leaks=$(grep -rlF -e "$source_dir" -e "$build_dir" data)
  [ -z "$leaks" ] || fail "files that name the build tree: $leaks"
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || { echo "$case_name: $failures failures" >&2; exit 1; }
echo "$case_name: passed"
