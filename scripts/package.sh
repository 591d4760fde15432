#!/usr/bin/env bash
# Builds the Debian package: sets up what is missing, builds the release preset, has CPack make
# build/release/vgademos_<version>_<arch>.deb and lintian check it.
#
#   scripts/package.sh
#
# VGA_PACKAGE_MAINTAINER="Name <address>"  the package's Maintainer field; it stays in the
#                                          release build's cache for later runs
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -n "${VGA_PACKAGE_MAINTAINER:-}" ]; then
  cmake --preset release -DVGA_PACKAGE_MAINTAINER="$VGA_PACKAGE_MAINTAINER" >/dev/null
fi
scripts/build.sh release

build=$PWD/build/release
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$build" && cpack -G DEB) | tee "$log"
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log")
[ -f "$deb" ] || { echo "package: cpack named no .deb" >&2; exit 1; }
# lintian warns when run as root; the package is what it judges, not the user.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)
echo "package: $deb"
echo "  install with: apt install $deb"
