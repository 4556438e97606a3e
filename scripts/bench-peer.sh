#!/usr/bin/env bash
# Launch time against a peer: VYM (View Your Mind, a Qt mind-map program)
# launched to its window beside Tarlen launched to its window and to its
# home screen, in interleaved rounds under one Xvfb (screen 1600x1200x24,
# Mesa's software renderer), with Tarlen's resident memory at the home
# screen. Medians at the end, with the load before and after.
#
#   scripts/bench-peer.sh [rounds]      (default 7, after one warm-up round)
#
# VYM is only the yardstick: it is installed here by its Debian package
# name when missing, never by setup-deps.sh, and the program never uses it.
# Tarlen's figures come from the Release build in build-bench/ (built when
# missing): its window from app/tarlen, its home screen and memory from
# bench/bench_home_screen, which reports the time from the moment this
# script launched it (TARLEN_BENCH_LAUNCH_NS). Each program keeps its cache
# folder from round to round, as a user's does (VYM its home, Tarlen its
# XDG cache, where Mesa keeps the compiled shaders). More home-screen benches
# (say an older build's) can be compared in the same rounds:
#
#   TARLEN_HOME_BENCHES="build-bench/bench/bench_home_screen /tmp/old/bench_home_screen"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-7}"

if [ -z "${BENCH_PEER_INNER:-}" ]; then
  if ! command -v vym >/dev/null; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get install -y --no-install-recommends vym >/dev/null
  fi
  for tool in xvfb-run dbus-run-session xdotool python3; do
    command -v "$tool" >/dev/null || { echo "bench-peer: $tool is missing" >&2; exit 1; }
  done
  cd "$root"
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLEN_BENCH=ON \
    -DTARLEN_TESTS=OFF >/dev/null
  cmake --build build-bench -j4 --target tarlen bench_home_screen >/dev/null
  # VYM quits without a session bus.
  exec env BENCH_PEER_INNER=1 xvfb-run -a -s "-screen 0 1600x1200x24" \
    dbus-run-session -- bash "$0" "$@"
fi

export LIBGL_ALWAYS_SOFTWARE=1
benches="${TARLEN_HOME_BENCHES:-$root/build-bench/bench/bench_home_screen}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tarlen-cache"
export TARLEN_BENCH_CACHE_HOME="$work/tarlen-cache"

now_ns() { date +%s%N; }

# A private home with its runtime folder; its path.
make_home() {
  local home
  home="$(mktemp -d "$work/home.XXXXXX")"
  mkdir -m 700 "$home/.run"
  echo "$home"
}

# Milliseconds from t0 until a visible window whose name matches $1 exists;
# -1 after 60 s. Polls every few milliseconds: `xdotool search --sync`
# waits half a second between its looks.
wait_for_window() {
  local name="$1" t0="$2"
  while :; do
    if xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; then
      echo $((($(now_ns) - t0) / 1000000))
      return
    fi
    if [ $((($(now_ns) - t0) / 1000000)) -gt 60000 ]; then
      echo -1
      return
    fi
    sleep 0.003
  done
}

stop() {  # pid
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

vym_home="$(make_home)"
vym_window() {
  local t0 pid ms
  t0="$(now_ns)"
  # A locale VYM has translations for, or it opens with a warning box.
  HOME="$vym_home" XDG_RUNTIME_DIR="$vym_home/.run" LANG=en_US.UTF-8 LC_ALL= vym \
    >/dev/null 2>&1 &
  pid=$!
  ms="$(wait_for_window '^VYM - View Your Mind$' "$t0")"
  stop "$pid"
  echo "$ms"
}

tarlen_window() {
  local home t0 pid ms
  home="$(make_home)"
  t0="$(now_ns)"
  HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$TARLEN_BENCH_CACHE_HOME" XDG_RUNTIME_DIR="$home/.run" \
    "$root/build-bench/app/tarlen" >/dev/null 2>&1 &
  pid=$!
  ms="$(wait_for_window '^Tarlen' "$t0")"
  stop "$pid"
  echo "$ms"
}

# "milliseconds rss_mib loading_frames" of one launch to the home screen.
tarlen_home() {
  local out
  out="$(TARLEN_BENCH_LAUNCH_NS="$(now_ns)" "$1" --benchmark_format=json 2>/dev/null || true)"
  python3 -c '
import json, sys
try:
    run = json.loads(sys.stdin.read())["benchmarks"][0]
    print("%d %.1f %d" % (run["since_launch_s"] * 1000, run["rss_mib"], run["loading_frames"]))
except Exception:
    print("-1 -1 -1")
' <<<"$out"
}

results="$work/results"
: >"$results"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 0 "$rounds"); do
  line="round $round: vym_window_ms $(vym_window) tarlen_window_ms $(tarlen_window)"
  index=0
  for bench in $benches; do
    read -r ms rss frames <<<"$(tarlen_home "$bench")"
    line="$line home${index}_ms $ms home${index}_rss_mib $rss home${index}_loading_frames $frames"
    index=$((index + 1))
  done
  echo "$line"
  # Round 0 warms the caches and is left out of the medians.
  [ "$round" -gt 0 ] && echo "$line" >>"$results"
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$results" <<'EOF'
import statistics, sys
columns = {}
for line in open(sys.argv[1]):
    words = line.split(":", 1)[1].split()
    for name, value in zip(words[0::2], words[1::2]):
        columns.setdefault(name, []).append(float(value))
medians = {name: statistics.median(values) for name, values in columns.items()}
for name, value in medians.items():
    print("median %-26s %8.1f  (%d runs)" % (name, value, len(columns[name])))
vym = medians.get("vym_window_ms", 0)
for name, value in medians.items():
    if name.startswith("home") and name.endswith("_ms") and vym > 0:
        print("ratio %s / vym_window_ms: %.2f" % (name, value / vym))
EOF
echo "load before: $load_before  after: $load_after"
