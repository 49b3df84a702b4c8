#!/bin/sh
# Installs the Debian packages Chromapad needs, only those that are missing.
set -e
PKGS="build-essential cmake pkg-config libsdl2-dev libpng-dev hershey-fonts-data unifont \
libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick clang netpbm ffmpeg python3 python3-pil \
dpkg-dev file help2man desktop-file-utils emscripten chromium time"
MISSING=""
# npm comes with Node.js from some sources and as Debian's own package from others.
command -v npm >/dev/null 2>&1 || PKGS="$PKGS npm"
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || MISSING="$MISSING $p"
done
[ -z "$MISSING" ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "installing:$MISSING"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $MISSING >/dev/null
