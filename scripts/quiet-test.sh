#!/bin/bash
# Runs every test of BUILD and says one line: how many passed. A failing test's
# output is shown in full, with ctest's list of failures.
#   scripts/quiet-test.sh BUILD JOBS
set -uo pipefail
BUILD="$1" JOBS="$2"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS") >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  # Everything but the lines of tests that passed.
  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$|^ *Start +[0-9]+: ' "$log" >&2
  exit "$status"
fi
summary="$(grep -E 'tests passed' "$log")"
echo "test: ${summary:-no tests found} in $BUILD"
