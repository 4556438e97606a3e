#!/usr/bin/env bash
# A short session with the running editor, driven with xdotool under Xvfb
# (screen 1600x1200x24) with a temporary HOME and the Day skin stored
# before the start: opens a 3-node map handed on the command line, opens
# the theme list from the navigation bar's menu, picks "Standard Dark" and
# accepts it, opens the settings menu, turns the Mode switch to Night and
# opens the settings menu again. Each step is photographed into
# build/test-artifacts/ as EditorSession_<n>_<step>.png. Exits non-zero
# when the program is gone, a step changes nothing on screen, or the Night
# skin was not stored.
#
#   scripts/editor-session.sh
#
# TARLEN_BIN runs that program instead of the README's run command
# (scripts/run.sh); TARLEN_MAP_MAKER names the unit test executable that
# writes the map (default: build/tests/vevomap/editor/
# test_vevomap_editor_unit); TARLEN_ARTIFACTS the picture folder. The
# click positions are those of the 1200 x 800 window at the screen's
# top-left corner.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${TARLEN_ARTIFACTS:-$root/build/test-artifacts}"
maker="${TARLEN_MAP_MAKER:-$root/build/tests/vevomap/editor/test_vevomap_editor_unit}"
mkdir -p "$out"

if [ -z "${EDITOR_SESSION_INNER:-}" ]; then
  for tool in xvfb-run xdotool import compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "editor-session: $tool is missing (scripts/setup-deps.sh)" >&2; exit 2; }
  done
  exec env EDITOR_SESSION_INNER=1 xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    # A sanitizer build can take long over its exit: ten seconds, then gone.
    for _ in $(seq 1 10); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "editor-session: FAILED: $*" >&2
  [ -f "$work/app.log" ] && tail -20 "$work/app.log" >&2
  exit 1
}

# The map: three nodes, written by the document's own save job.
map="$work/Session.nodl"
TARLEN_SESSION_MAP="$map" "$maker" --gtest_filter='SessionMap.*' >"$work/maker.log" 2>&1 ||
  { cat "$work/maker.log" >&2; fail "the map was not written"; }
[ -f "$map" ] || fail "no map at $map"

home="$work/home"
settings="$home/.local/share/Larkspinel/Tarlen/AppSettings"
mkdir -p "$settings" "$work/run"
chmod 700 "$work/run"
printf '<>\n<UI Skin="Day"></UI>\n</>\n' >"$settings/Graphics.xml"

export LIBGL_ALWAYS_SOFTWARE=1
# A sanitizer build's exit report is not this session's business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if [ -n "${TARLEN_BIN:-}" ]; then
  HOME="$home" XDG_RUNTIME_DIR="$work/run" "$TARLEN_BIN" "$map" >"$work/app.log" 2>&1 &
else
  HOME="$home" XDG_RUNTIME_DIR="$work/run" bash "$root/scripts/run.sh" "$map" >"$work/app.log" 2>&1 &
fi
pid=$!

# GLFW's first window may be a hidden helper: the visible one is the map's.
wid=""
for _ in $(seq 1 120); do
  wid=$(xdotool search --onlyvisible --name "Tarlen" 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
  sleep 1
done
[ -n "$wid" ] || fail "no window within two minutes"

grab() {  # file
  timeout 30 import -window root -crop 1200x800+0+0 +repage "$1"
}
step=0
shot() {  # name
  step=$((step + 1))
  kill -0 "$pid" 2>/dev/null || fail "the program ended before step $step ($1)"
  last="$out/EditorSession_${step}_$1.png"
  grab "$last" || fail "no picture of $1"
}
# A step's picture once the screen differs from the reference (a slow,
# loaded machine draws late), at most a minute after the action.
shot_changed() {  # reference name what
  local n=0
  for _ in $(seq 1 30); do
    shot "$2"
    n=$(changed "$1" "$last")
    [ "${n%.*}" -gt 2000 ] 2>/dev/null && return 0
    step=$((step - 1))
    sleep 2
  done
  fail "$3: the screen did not change ($n pixels)"
}
# The same step again, once what moved in has come to rest.
settled() {  # name
  sleep 2
  step=$((step - 1))
  shot "$1"
}
click() {  # x y
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  sleep 2
}
# The pixels that differ by more than a trace between two pictures.
changed() {  # a b
  compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
pixel() {  # picture x y
  convert "$1" -format "%[fx:int(255*(r+g+b)/3)]" -crop "1x1+$2+$3" +repage info:
}

# Navigation bar: its menu item; the view-mode menu's rows; the first two
# themes; the settings menu's Mode switch.
MENU="1175 19"
THEME_ROW="1087 146"
SETTINGS_ROW="1056 519"
STANDARD_DARK="1113 44"
CANVAS="300 650"
MODE_SWITCH="1152 168"

# The map is up once its canvas shows light (the asset groups load one a
# frame, the map fits itself).
grab "$work/first.png" || fail "no picture of the window"
for _ in $(seq 1 60); do
  [ "$(pixel "$work/first.png" 100 700)" -gt 200 ] && break
  sleep 2
  grab "$work/first.png" || true
done
[ "$(pixel "$work/first.png" 100 700)" -gt 200 ] || fail "the map's canvas never showed light"
sleep 3
shot map
map_shot=$last
click $MENU
sleep 2
click $THEME_ROW
shot_changed "$map_shot" theme_list "opening the theme list"
settled theme_list
list_shot=$last
click $STANDARD_DARK
shot_changed "$list_shot" theme_picked "picking a theme"
settled theme_picked
# A tap on the canvas closes the list with the choice.
click $CANVAS
sleep 3
shot theme_accepted
[ "$(pixel "$last" 100 700)" -lt 80 ] || fail "the dark theme did not reach the canvas"
accepted=$last
click $MENU
sleep 2
click $SETTINGS_ROW
shot_changed "$accepted" settings_day "opening the settings menu"
settled settings_day
day_menu=$last
click $MODE_SWITCH
shot_changed "$day_menu" night "turning Night on"
settled night
for _ in $(seq 1 30); do
  grep -q 'Skin="Night"' "$settings/Graphics.xml" && break
  sleep 1
done
grep -q 'Skin="Night"' "$settings/Graphics.xml" || fail "the Night skin was not stored"
click $CANVAS
sleep 2
click $MENU
sleep 2
click $SETTINGS_ROW
sleep 4
shot settings_night

echo "editor-session: passed; pictures in $out (EditorSession_*.png)"
