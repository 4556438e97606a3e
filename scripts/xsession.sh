# Sourced by the scripts that drive the running program under Xvfb
# (editor-session.sh, local-library.sh): starting and stopping it, finding
# its window, clicks and keys, and pictures of the window's 1200 x 800 at
# the screen's top-left corner. Not run by itself.
#
# The sourcing script sets before the calls: name (for messages), work (its
# temporary folder, app.log inside), out (the picture folder), prefix (the
# pictures' name start, e.g. "LocalLibrary_Day"); optionally run_as (a
# command array the program runs under) and min_change (the pixels a step
# must change, default 500). TARLEN_BIN names the program; without it
# scripts/run.sh starts it.

xs_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pid=""
wid=""
step=0
last=""
run_as=("${run_as[@]+"${run_as[@]}"}")

# Exits 2 (not a failure of the program) when a tool is missing; otherwise
# runs the calling script again inside xvfb-run once.
xs_enter_display() {  # inner-variable tools...
  local inner=$1
  shift
  local tool
  for tool in xvfb-run xdotool import compare "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$name: $tool is missing (scripts/setup-deps.sh)" >&2; exit 2; }
  done
  if [ -z "${!inner:-}" ]; then
    # Two xvfb-run started at once may pick the same display and one server
    # then fails: the inner run says so by 75, and gets another display.
    local rc=0
    for _ in 1 2 3; do
      rc=0
      env "$inner=1" xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" || rc=$?
      [ "$rc" = 75 ] || exit "$rc"
      sleep 3
    done
    exit "$rc"
  fi
}

fail() {
  echo "$name: FAILED: $*" >&2
  if [ -f "$work/app.log" ]; then
    # A sanitizer's report names the fault in its first lines; the tail
    # holds only its shadow map.
    grep -m1 -A40 'ERROR: AddressSanitizer\|runtime error:' "$work/app.log" >&2 ||
      tail -30 "$work/app.log" >&2
  fi
  # The screen as the failure left it, for a person to look at.
  [ -n "$pid" ] && grab "$out/${prefix:-$name}_failed.png" 2>/dev/null &&
    echo "$name: the screen then: $out/${prefix:-$name}_failed.png" >&2
  exit 1
}
# A command that fails outside fail() ends the script through set -e: it
# names itself and the last picture rather than end the script silently.
# Only the script's own shell speaks: inside $(...) a failure ends nothing.
xs_failed() {  # status command line
  [ "$BASH_SUBSHELL" = 0 ] || return 0
  echo "$name: FAILED: \"$2\" returned $1 (line $3; the last picture: ${last:-none})" >&2
  [ -f "${work:-}/app.log" ] && tail -30 "$work/app.log" >&2
  return 0
}
set -E
trap 'xs_failed $? "$BASH_COMMAND" $LINENO' ERR

# The program with the given HOME and arguments, its window found.
start_program() {  # home args...
  local home=$1
  shift
  if [ -n "${TARLEN_BIN:-}" ]; then
    HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" \
      "${run_as[@]+"${run_as[@]}"}" "$TARLEN_BIN" "$@" >"$work/app.log" 2>&1 &
  else
    HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" \
      "${run_as[@]+"${run_as[@]}"}" bash "$xs_root/scripts/run.sh" "$@" >"$work/app.log" 2>&1 &
  fi
  pid=$!
  step=0
  # GLFW's first window may be a hidden helper: the visible one is ours.
  wid=""
  for _ in $(seq 1 120); do
    wid=$(xdotool search --onlyvisible --name "Tarlen" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      if grep -q "Failed to open display" "$work/app.log" 2>/dev/null; then
        echo "$name: the display did not open; trying another" >&2
        exit 75
      fi
      fail "the program ended before its window showed"
    fi
    sleep 1
  done
  fail "no window within two minutes"
}

stop_program() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    # A sanitizer build can take long over its exit: ten seconds, then gone.
    for _ in $(seq 1 10); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
}

grab() {  # file
  timeout 30 import -window root -crop 1200x800+0+0 +repage "$1"
}
shot() {  # name
  step=$((step + 1))
  kill -0 "$pid" 2>/dev/null || fail "the program ended before step $step ($1)"
  last="$out/${prefix}_${step}_$1.png"
  grab "$last" || fail "no picture of $1"
}
# The pixels that differ by more than a trace between two pictures.
changed() {  # a b
  compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
pixel() {  # picture x y
  convert "$1" -format "%[fx:int(255*(r+g+b)/3)]" -crop "1x1+$2+$3" +repage info:
}
# A step's picture once the screen differs from the reference (a slow,
# loaded machine draws late), at most a minute after the action.
shot_changed() {  # reference name what
  local n=0 until=$((SECONDS + 60))
  while [ "$SECONDS" -le "$until" ]; do
    shot "$2"
    n=$(changed "$1" "$last")
    [ "${n%.*}" -gt "${min_change:-500}" ] 2>/dev/null && return 0
    step=$((step - 1))
    sleep 0.5
  done
  fail "$3: the screen did not change ($n pixels)"
}
# The box around the pixels that differ between two pictures (WxH+X+Y).
changed_box() {  # a b
  compare -fuzz 5% "$1" "$2" -compose src -highlight-color white -lowlight-color black \
    "$work/changed.png" 2>/dev/null || true
  convert "$work/changed.png" -format '%@' info: 2>/dev/null || true
}
# Only a text caret differs: the pixels stand in one narrow column no
# taller than a line.
caret_only() {  # a b
  local box w h
  box=$(changed_box "$1" "$2")
  w=${box%%x*}
  h=${box#*x}
  h=${h%%+*}
  [ "$w" -le 4 ] 2>/dev/null && [ "$h" -le 80 ] 2>/dev/null
}
# The same step again once the screen has come to rest (rows fill in as
# details arrive, panels slide in): two pictures half a second apart that
# agree. A blinking caret does not count: a loaded machine's grabs can fall
# into its other phase round after round. Right after the start a library
# of many maps fills its tiles in one by one, which a sanitizer build on
# over-booked cores takes minutes over (as it does its first sight): the
# bound, three minutes, only catches a screen that never rests.
settled() {  # name
  local previous="$work/settle.png" n until=$((SECONDS + 180))
  while [ "$SECONDS" -le "$until" ]; do
    cp "$last" "$previous"
    sleep 0.5
    step=$((step - 1))
    shot "$1"
    n=$(changed "$previous" "$last")
    [ "${n%.*}" -lt 50 ] 2>/dev/null && return 0
    caret_only "$previous" "$last" && return 0
  done
  fail "$1: the screen did not come to rest within three minutes ($n pixels changed)"
}
sanitizer_clean() {
  ! grep -qE 'ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:|SUMMARY: (Address|Undefined)' "$work/app.log"
}
# A click that does not move the pointer afterwards: the list starts a drag
# only from a press held 500 ms and then moved.
tap() {  # x y
  xdotool mousemove --window "$wid" "$1" "$2" click 1
}
# Polls a condition every half second for at most a minute.
wait_for() {  # what command...
  wait_for_within 60 "$@"
}
# The first sight of the program's own screen comes once its assets have
# loaded, which a sanitizer build on over-booked cores takes minutes over,
# as it does to show its window.
wait_for_start() {  # what command...
  wait_for_within 180 "$@"
}
wait_for_within() {  # seconds what command...
  local seconds=$1 what=$2
  shift 2
  local until=$((SECONDS + seconds))
  while [ "$SECONDS" -le "$until" ]; do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$what: the program ended"
    sleep 0.5
  done
  fail "$what: not done within $seconds seconds"
}
# The screen differs from a picture (a menu, dialog or page came or went).
screen_moved() {  # reference
  grab "$work/now.png" || return 1
  local n
  n=$(changed "$1" "$work/now.png")
  [ "${n%.*}" -gt "${min_change:-500}" ] 2>/dev/null
}
# A tap whose answer shows on the screen.
tap_and_see() {  # what x y
  grab "$work/ref.png" || fail "$1: no picture"
  tap "$2" "$3"
  wait_for "$1" screen_moved "$work/ref.png"
}
