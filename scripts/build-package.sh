#!/bin/bash
# Builds the Debian package with debhelper (dpkg-buildpackage -us -uc -b) and
# puts the .deb files, .buildinfo and .changes into DIR instead of the parent
# folder. The tests are skipped (nocheck), as `make test` runs them; set
# DEB_BUILD_OPTIONS (to "" for instance) to run them in the package build too.
#   scripts/build-package.sh DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="${1:-build-deb}"
JOBS="${2:-$(nproc)}"
mkdir -p "$DIR"
DIR="$(cd "$DIR" && pwd)"
version="$(dpkg-parsechangelog -S Version)"
arch="$(dpkg-architecture -q DEB_HOST_ARCH)"
rm -f "$DIR"/chromapad*_"$version"_*.deb "$DIR"/chromapad_"$version"_*.{buildinfo,changes}
log="$DIR/build.log"
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-nocheck}"
if ! CHROMAPAD_DEB_DIR="$DIR" dpkg-buildpackage -us -uc -b -j"$JOBS" \
       --buildinfo-option=-u"$DIR" --buildinfo-file="$DIR/chromapad_${version}_${arch}.buildinfo" \
       --changes-option=-u"$DIR" --changes-file="$DIR/chromapad_${version}_${arch}.changes" >"$log" 2>&1; then
  cat "$log" >&2
  echo "package: dpkg-buildpackage failed (log: $log)" >&2
  exit 1
fi
echo "package: $(cd "$DIR" && ls chromapad*_"$version"_*.deb | tr '\n' ' ')in $DIR"
