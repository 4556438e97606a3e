#!/usr/bin/env bash
# The fuzz driver over the readers of files from other people (XML, settings,
# pictures with EXIF, 7z, WAV sounds, rich text, text formats, path sprites,
# asset queries, the forms of controls, the rich-text editor and menu items): N
# mutated cases per target (default 300), each in a child process with limits
# of 2 s of processor time (a minute on the clock) and 500 MB, against the
# ASan+UBSan build.
#   bash scripts/fuzz.sh [N] [tarlen_fuzz options, e.g. --target xml --seed 0x1234]
# Environment: TARLEN_BUILD_DIR (default build), FUZZ_JOBS (default: all cores),
# FUZZ_SEED (the PRNG seed; the run prints the one it used), FUZZ_TMPDIR (the
# cases' folders; default /dev/shm when it has 1 GB free, where the saves'
# flushes cost nothing).
# Findings (input and log of each) go to $TARLEN_BUILD_DIR/fuzz-findings; the
# script fails when there is any.
set -uo pipefail
cd "$(dirname "$0")/.."

CASES=${1:-300}
[ $# -gt 0 ] && shift
BUILD=${TARLEN_BUILD_DIR:-build}
JOBS=${FUZZ_JOBS:-$(nproc)}

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARLEN_SANITIZE=ON -DTARLEN_TESTS=ON >/dev/null \
    || { echo "fuzz.sh: configure failed"; exit 1; }
fi
cmake --build "$BUILD" -j"$JOBS" --target tarlen_fuzz || { echo "fuzz.sh: build failed"; exit 1; }

# Only a roomy memory file system (containers often get a small /dev/shm).
TMP=${FUZZ_TMPDIR:-/dev/shm}
if [ -d "$TMP" ] && [ -w "$TMP" ] && \
   [ "$(df -Pk "$TMP" 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge 1048576 ] 2>/dev/null; then
  export TMPDIR="$TMP"
fi
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
FINDINGS="$BUILD/fuzz-findings"
rm -rf "$FINDINGS"
exec "$BUILD/tests/fuzz/tarlen_fuzz" --cases "$CASES" --jobs "$JOBS" --findings "$FINDINGS" \
  ${FUZZ_SEED:+--seed "$FUZZ_SEED"} "$@"
