#!/bin/sh
# Installs the Debian packages Chromapad needs, only those that are missing.
#   scripts/install-deps.sh run   what building and running the program need
#   scripts/install-deps.sh all   that and what the tests, benchmarks, fuzzing
#                                 and the Debian package need (the default)
set -e
RUN="build-essential cmake pkg-config libsdl2-dev libpng-dev hershey-fonts-data unifont"
ALL="$RUN git libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick clang netpbm \
ffmpeg python3 python3-pil dpkg-dev file desktop-file-utils appstream debhelper lintian devscripts fakeroot xdg-utils \
emscripten chromium time"
case "${1:-all}" in
  run) PKGS="$RUN" ;;
  all) PKGS="$ALL" ;;
  *) echo "usage: install-deps.sh [run|all]" >&2; exit 2 ;;
esac
MISSING=""
# npm comes with Node.js from some sources and as Debian's own package from others.
[ "${1:-all}" = all ] && ! command -v npm >/dev/null 2>&1 && PKGS="$PKGS npm"
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || MISSING="$MISSING $p"
done
[ -z "$MISSING" ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "installing:$MISSING"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $MISSING >/dev/null
