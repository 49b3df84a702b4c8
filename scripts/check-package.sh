#!/bin/bash
# Checks the Debian package that `make package` built in DIR (default
# build-deb): lintian finds no error and no warning, the programs carry the
# hardening of dpkg-buildflags, the AppStream metainfo validates; then the
# package is installed with apt, the installed programs run, and apt purge
# leaves nothing of it behind. A chromapad package installed before is put
# back afterwards when apt or this build can provide it.
#   scripts/check-package.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="$(cd "${1:-build-deb}" && pwd)"
version="$(dpkg-parsechangelog -S Version)"
arch="$(dpkg-architecture -q DEB_HOST_ARCH)"
deb="$DIR/chromapad_${version}_${arch}.deb"
changes="$DIR/chromapad_${version}_${arch}.changes"
for f in "$deb" "$DIR/chromapad-dbgsym_${version}_${arch}.deb" "$changes"; do
  [ -f "$f" ] || { echo "check-package: $f missing (make package)" >&2; exit 1; }
done
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
scratch="$(mktemp -d)"
installed_here=0
cleanup() {
  # A check that failed after installing leaves nothing installed of this build.
  [ "$installed_here" -eq 1 ] && $SUDO apt-get purge -y -qq chromapad >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

# Lintian: errors and warnings fail. Informational tags that stay:
#   package-contains-documentation-outside-usr-share-doc [usr/share/chromapad/printers.txt]:
#     printers.txt is a data file, the readable source of PRINTER.DAT beside it,
#     which a user edits and rebuilds, so it belongs with the data.
lintian_status=0
lintian --fail-on error,warning --display-info "$changes" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/chromapad usr/bin/chromapad-script usr/bin/chromapad-convert usr/bin/chromapad-preview \
         usr/share/chromapad/Larrow.CUR usr/share/applications/chromapad.desktop \
         usr/share/metainfo/org.chromapad.chromapad.metainfo.xml usr/share/doc/chromapad/README.md.gz \
         usr/share/doc/chromapad/copyright usr/share/man/man1/chromapad.1.gz; do
  [ -f "$root/$f" ] || fail "$f missing"
done
for size in 16 24 32 48 64 128 256 512; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/chromapad.png" ] || fail "no ${size}x${size} icon"
done
for program in "$root"/usr/bin/*; do
  report="$(hardening-check "$program" || true)"  # its status counts checks not asked for here
  for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
                 "Read-only relocations" "Immediate binding"; do
    grep -q "^ $feature: yes" <<<"$report" || fail "$(basename "$program"): $feature is not yes"$'\n'"$report"
  done
done
appstreamcli validate --no-net "$root/usr/share/metainfo/org.chromapad.chromapad.metainfo.xml" >/dev/null ||
  fail "the AppStream metainfo does not validate"
if grep -l -F "$(pwd)" "$root"/usr/bin/*; then fail "the programs above hold a path of the source tree"; fi

# A chromapad already installed (an earlier build, say) is replaced for the
# check and put back afterwards.
before="$(dpkg-query -W -f='${db:Status-Status} ${Version}' chromapad 2>/dev/null || true)"
before_version=""
[[ "$before" == installed* ]] && before_version="${before#installed }"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --reinstall --allow-downgrades "$deb" \
  >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get install failed"; }
installed_here=1
[ "$(dpkg-query -W -f='${db:Status-Status} ${Version}' chromapad)" = "installed $version" ] ||
  fail "chromapad $version is not installed after apt-get install"

/usr/bin/chromapad --version | grep -q "^chromapad ${version} (commit " || fail "chromapad --version"
script=$'key n\nwait 100\ntrace t.txt\nvram v.raw\ntext t0.txt\nkey Ctrl-C\n'
mkdir "$scratch/run"
status=0
(cd "$scratch/run" && printf '%s' "$script" | env -u CHROMAPAD_DATA_DIR /usr/bin/chromapad-script -) || status=$?
[ "$status" -eq 1 ] || fail "the installed player ended with $status, not 1 (Ctrl-C at the menu bar)"
[ "$(stat -c %s "$scratch/run/v.raw")" -eq 64000 ] || fail "the installed player wrote no picture"
# The menu bar, drawn over the black canvas.
[ "$(tr -d '\000' <"$scratch/run/v.raw" | wc -c)" -gt 1000 ] || fail "the installed player drew no menu bar"
grep -q ' exit 1$' "$scratch/run/t.txt" || fail "the installed player's trace has no exit"

# The desktop entry is the PCX pictures' default program (what a file manager opens).
default="$(HOME="$scratch" XDG_DATA_DIRS=/usr/share xdg-mime query default image/vnd.zbrush.pcx)"
[ "$default" = chromapad.desktop ] || fail "xdg-mime's default for PCX pictures is '$default'"

files="$(dpkg -L chromapad)"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq chromapad >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt-get purge failed"; }
installed_here=0
dpkg-query -W -f='${db:Status-Status}' chromapad 2>/dev/null | grep -q -v '^not-installed$' &&
  fail "dpkg still knows chromapad after the purge"
left=""
while IFS= read -r path; do
  [ -e "$path" ] && [ ! -d "$path" ] && left="$left $path"
done <<<"$files"
for folder in /usr/share/chromapad /usr/share/doc/chromapad; do [ -e "$folder" ] && left="$left $folder"; done
[ -z "$left" ] || fail "left after the purge:$left"
! grep -q chromapad /usr/share/applications/mimeinfo.cache 2>/dev/null ||
  fail "the desktop's MIME cache still names chromapad after the purge"

if [ -n "$before_version" ]; then
  if [ "$before_version" = "$version" ]; then
    $SUDO apt-get install -y -qq "$deb" >/dev/null 2>&1 && echo "check-package: chromapad $version put back (this build of it)"
  else
    $SUDO apt-get install -y -qq "chromapad=$before_version" >/dev/null 2>&1 &&
      echo "check-package: chromapad $before_version put back" ||
      echo "check-package: chromapad $before_version was installed before; apt cannot provide it again" >&2
  fi
fi
echo "check-package: $(basename "$deb") passes lintian, installs, runs and purges cleanly" \
     "(Depends: $(dpkg-deb -f "$deb" Depends))"
