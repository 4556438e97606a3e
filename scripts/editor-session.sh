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

name=editor-session
prefix=EditorSession
min_change=2000
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
xs_enter_display EDITOR_SESSION_INNER

work=$(mktemp -d)
cleanup() {
  stop_program
  rm -rf "$work"
}
trap cleanup EXIT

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
start_program "$home" "$map"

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
