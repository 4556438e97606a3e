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
# The in-process GL suites run one per virtual display (parallel GL contexts
# on one display now and then fail to be created), as many displays as
# cores; CTest hands them out as the "displays" resource
# (scripts/with-display.sh). The scripted sessions bring their own display.
# The leak checker's walk over dynamic TLS now and then reads a bogus entry
# left by the GL driver's threads and dies after a passing test; the GL
# tests leave that TLS unscanned.
displays=()
xservers=()
for n in $(seq 90 140); do
  [ ${#displays[@]} -ge "$JOBS" ] && break
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 1 600); do
    [ -S "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xpid" 2>/dev/null; then
    displays+=("$n")
    xservers+=("$xpid")
  else
    kill "$xpid" 2>/dev/null
  fi
done
if [ ${#displays[@]} -eq 0 ]; then
  echo "test.sh: no virtual display could be started"
  status=1
else
  # CTest reads this file from inside its build folder: a full path.
  displays_file="$(cd "$BUILD" && pwd)/gl-displays.json"
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
    sep=""
    for n in "${displays[@]}"; do printf '%s{"id": "%s", "slots": 1}' "$sep" "$n"; sep=", "; done
    printf ']}]}\n'
  } > "$displays_file"
  DISPLAY=":${displays[0]}" ASAN_OPTIONS="$ASAN_OPTIONS:intercept_tls_get_addr=0" \
    ctest --test-dir "$BUILD" -L gl --output-on-failure -j"$JOBS" --resource-spec-file "$displays_file" || status=1
  kill "${xservers[@]}" 2>/dev/null
  wait "${xservers[@]}" 2>/dev/null
fi
echo "== fuzz (short pass)"
TARLEN_BUILD_DIR="$BUILD" FUZZ_JOBS="$JOBS" bash scripts/fuzz.sh 50 || status=1

if [ $status -ne 0 ]; then
  echo "test.sh: FAILED"
else
  echo "test.sh: all tests passed"
fi
exit $status
