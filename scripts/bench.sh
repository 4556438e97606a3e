#!/usr/bin/env bash
# Builds the benchmarks optimised (no sanitizers) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLEN_BENCH=ON -DTARLEN_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)"
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
