#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan over
# the whole program library) in build-fuzz and runs each for a fixed time from
# its kept corpus: the PCX reader (60 s), the PRINTER.DAT record loader, the
# printer macro language with the passes, chromapad-preview's decoder and
# chromapad-convert's PNG reader (30 s each). FUZZ_SECONDS sets one
# time for all. The kept corpora are not changed; new inputs go to scratch
# copies. A crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${FUZZ_BUILD:-build-fuzz}"
SAN="-fsanitize=address,undefined"
# target, corpus folder, longest input, seconds
TARGETS=(
  "pcx_reader pcx 70000 60"
  "printer_record printer 2000 30"
  "run_sequence printer 2000 30"
  "print_preview preview 4000 30"
  "png_reader png 4000 30"
)
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCHROMAPAD_FUZZ=ON -DCHROMAPAD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$SAN,fuzzer-no-link" -DCMAKE_EXE_LINKER_FLAGS="$SAN" >/dev/null
names=()
for t in "${TARGETS[@]}"; do names+=("fuzz_${t%% *}"); done
cmake --build "$BUILD" -j "${JOBS:-4}" --target "${names[@]}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
for t in "${TARGETS[@]}"; do
  read -r name corpus maxLen seconds <<<"$t"
  mkdir -p "$WORK/$name"
  cp tests/fuzz/corpus/"$corpus"/* "$WORK/$name"/
  echo "== $name"
  "$BUILD/fuzz_$name" -max_total_time="${FUZZ_SECONDS:-$seconds}" -max_len="$maxLen" \
    -artifact_prefix="$BUILD/$name-" -print_final_stats=1 "$WORK/$name" 2>&1 | tail -n 12
done
