#!/bin/bash
# Builds the PCX reader's fuzz target with clang (libFuzzer, AddressSanitizer,
# UBSan over the whole program library) in build-fuzz and runs it for a fixed
# time (FUZZ_SECONDS, default 60) from the kept corpus. The kept corpus is not
# changed; new inputs go to a scratch copy. A crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${FUZZ_SECONDS:-60}"
BUILD="${FUZZ_BUILD:-build-fuzz}"
SAN="-fsanitize=address,undefined"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCHROMAPAD_FUZZ=ON -DCHROMAPAD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$SAN,fuzzer-no-link" -DCMAKE_EXE_LINKER_FLAGS="$SAN" >/dev/null
cmake --build "$BUILD" -j "${JOBS:-4}" --target fuzz_pcx_reader
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp tests/fuzz/corpus/pcx/* "$WORK"/
"$BUILD"/fuzz_pcx_reader -max_total_time="$SECONDS_TO_RUN" -max_len=70000 \
  -artifact_prefix="$BUILD"/ -print_final_stats=1 "$WORK" 2>&1 | tail -n 12
