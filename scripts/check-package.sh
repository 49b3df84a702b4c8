#!/bin/bash
# Checks the Debian package that `make package` built: apt could install it
# (its Depends are satisfiable), and the programs unpacked into a scratch root
# run from there, with their data found in that root, giving what the build
# tree's player gives.
set -euo pipefail
BUILD="${1:-build}"
BUILD="$(cd "$BUILD" && pwd)"
shopt -s nullglob
debs=("$BUILD"/chromapad_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "check-package: expected one chromapad_*.deb in $BUILD, found ${#debs[@]}" >&2; exit 1; }
deb="${debs[0]}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# What apt would do on this machine: every dependency resolvable.
apt-get install --simulate "$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; exit 1; }
grep -q '^Inst chromapad ' "$scratch/apt.log" || { cat "$scratch/apt.log" >&2; exit 1; }
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libsdl2 libpng; do
  case "$depends" in *"$lib"*) ;; *) echo "check-package: Depends lacks $lib: $depends" >&2; exit 1 ;; esac
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/chromapad usr/bin/chromapad-script usr/bin/chromapad-convert \
         usr/share/chromapad/Larrow.CUR usr/share/applications/chromapad.desktop \
         usr/share/icons/hicolor/48x48/apps/chromapad.png usr/share/man/man1/chromapad.1.gz; do
  [ -f "$root/$f" ] || { echo "check-package: $f missing" >&2; exit 1; }
done
if grep -l -F "$(cd "$BUILD/.." && pwd)" "$root"/usr/bin/*; then
  echo "check-package: the programs above hold a path of the build tree" >&2
  exit 1
fi
"$root/usr/bin/chromapad-script" --version | grep -q '^chromapad 1\.10 (commit '

# A short script, played by the unpacked player and by the build tree's.
script=$'key n\nwait 100\ntrace t.txt\nvram v.raw\ntext t0.txt\nkey Ctrl-C\n'
for who in installed built; do
  mkdir "$scratch/$who"
  player="$BUILD/chromapad-script"
  [ "$who" = installed ] && player="$root/usr/bin/chromapad-script"
  status=0
  (cd "$scratch/$who" && printf '%s' "$script" | env -u CHROMAPAD_DATA_DIR "$player" -) || status=$?
  [ "$status" -eq 1 ] || { echo "check-package: $who player ended with $status, not 1" >&2; exit 1; }
done
for f in v.raw t.txt; do
  cmp "$scratch/installed/$f" "$scratch/built/$f" || { echo "check-package: $f differs" >&2; exit 1; }
done
echo "check-package: $(basename "$deb") installs and runs (Depends: $depends)"
