#!/bin/bash
# Builds BUILD (all targets, or the TARGETs named) and says one line: what was
# built, or that everything was up to date (nothing at all with
# QUIET_UP_TO_DATE=1, for a caller that gives its own summary). Compiler messages and errors are
# shown as they come; CMake's lines for targets that had nothing to do are not.
#   scripts/quiet-build.sh BUILD JOBS [TARGET]...
set -uo pipefail
BUILD="$1" JOBS="$2"
shift 2
targets=()
for t in "$@"; do targets+=(--target "$t"); done
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
cmake --build "$BUILD" -j "$JOBS" "${targets[@]}" 2>&1 | tee "$log" |
  grep --line-buffered -v -E '^\[ *[0-9]+%\] Built target |^Consolidate compiler generated dependencies|^make\[[0-9]+\]: (Entering|Leaving) directory'
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || { echo "build: failed in $BUILD (status $status)" >&2; exit "$status"; }
what="${*:-everything}"
steps=$(grep -E '^\[ *[0-9]+%\] ' "$log" | grep -c -v -E '^\[ *[0-9]+%\] Built target ')
if [ "$steps" -eq 0 ]; then
  [ "${QUIET_UP_TO_DATE:-0}" = 1 ] || echo "build: $what up to date in $BUILD"
else
  echo "build: $what built in $BUILD ($steps steps)"
fi
