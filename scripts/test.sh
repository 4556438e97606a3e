#!/usr/bin/env bash
# Installs what is missing, checks the folders' layering, builds with
# ASan+UBSan and runs every test:
# first the headless "unit" tests, then the "gl" tests under a virtual display,
# then a short pass of the fuzz driver (scripts/fuzz.sh).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh || { echo "test.sh: dependency setup failed"; exit 1; }
bash scripts/check-layers.sh || { echo "test.sh: a folder includes what its layer may not"; exit 1; }

BUILD=${TARLEN_BUILD_DIR:-build}
JOBS=$(nproc)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARLEN_SANITIZE=ON -DTARLEN_TESTS=ON >/dev/null \
  || { echo "test.sh: configure failed"; exit 1; }
cmake --build "$BUILD" -j"$JOBS" || { echo "test.sh: build failed"; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer.supp"
# Mesa's software renderer for the gl tests.
export LIBGL_ALWAYS_SOFTWARE=1

status=0
echo "== unit tests"
ctest --test-dir "$BUILD" -L unit --output-on-failure -j"$JOBS" || status=1
echo "== gl tests"
# The in-process GL suites take turns on one virtual display (a lock in their
# CTest entries: parallel GL contexts on one display now and then fail to be
# created); the scripted sessions bring their own display and run beside them.
# The leak checker's walk over dynamic TLS now and then reads a bogus entry
# left by the GL driver's threads and dies after a passing test; the GL
# tests leave that TLS unscanned.
ASAN_OPTIONS="$ASAN_OPTIONS:intercept_tls_get_addr=0" xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --test-dir "$BUILD" -L gl --output-on-failure -j"$JOBS" || status=1
echo "== fuzz (short pass)"
TARLEN_BUILD_DIR="$BUILD" FUZZ_JOBS="$JOBS" bash scripts/fuzz.sh 50 || status=1

if [ $status -ne 0 ]; then
  echo "test.sh: FAILED"
else
  echo "test.sh: all tests passed"
fi
exit $status
