#!/usr/bin/env bash
# A short session with the running editor, driven with xdotool under Xvfb
# (screen 1600x1200x24) with a temporary HOME and the Day skin stored
# before the start: opens a 3-node map handed on the command line, opens
# the theme list from the navigation bar's menu, picks "Standard Dark" and
# accepts it, opens the settings menu, turns the Mode switch to Night and
# opens the settings menu again, then opens the export menu from the
# view-mode menu's "Export", expands the text item and presses its
# "Create TXT", answering the desktop's save chooser with a stand-in on
# PATH, and checks the outline written. Each step is photographed into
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
# The desktop's save chooser: a stand-in first on PATH that answers with
# the export's target, as the real one would after the user's choice.
outline="$work/exports/Session.txt"
mkdir -p "$work/bin" "$work/exports"
printf '#!/bin/sh\necho "%s"\n' "$outline" >"$work/bin/zenity"
chmod +x "$work/bin/zenity"
PATH="$work/bin:$PATH" start_program "$home" "$map"

# Navigation bar: its menu item; the view-mode menu's rows; the first two
# themes; the settings menu's Mode switch.
MENU="1175 19"
THEME_ROW="1087 146"
SETTINGS_ROW="1056 519"
STANDARD_DARK="1113 44"
CANVAS="300 650"
MODE_SWITCH="1152 168"
EXPORT_ROW="1055 473"
# The export menu scrolled to its end: the text item's title, then, once
# it is expanded, its button.
TXT_ITEM="955 560"
CREATE_TXT="1030 575"

# The canvas's brightness at a spot no node covers.
canvas_light() { grab "$work/now.png" && [ "$(pixel "$work/now.png" 100 700)" -gt 200 ]; }
canvas_dark() { grab "$work/now.png" && [ "$(pixel "$work/now.png" 100 700)" -lt 80 ]; }
night_stored() { grep -q 'Skin="Night"' "$settings/Graphics.xml"; }
# A tap that opens a menu, and the menu at rest, photographed.
open_menu() {  # what x y name
  tap_and_see "$1" "$2" "$3"
  shot "$4"
  settled "$4"
}

# The map is up once its canvas shows light (the asset groups load one a
# frame, the map fits itself).
wait_for_start "the map's canvas showing light" canvas_light
shot map
settled map
open_menu "opening the navigation bar's menu" $MENU menu
tap $THEME_ROW
shot_changed "$last" theme_list "opening the theme list"
settled theme_list
list_shot=$last
tap $STANDARD_DARK
shot_changed "$list_shot" theme_picked "picking a theme"
settled theme_picked
# A tap on the canvas closes the list with the choice.
tap $CANVAS
wait_for "the dark theme reaching the canvas" canvas_dark
shot theme_accepted
settled theme_accepted
open_menu "opening the navigation bar's menu" $MENU menu_dark
tap $SETTINGS_ROW
shot_changed "$last" settings_day "opening the settings menu"
settled settings_day
day_menu=$last
tap $MODE_SWITCH
shot_changed "$day_menu" night "turning Night on"
settled night
wait_for "the Night skin being stored" night_stored
tap_and_see "closing the settings menu" $CANVAS
open_menu "opening the navigation bar's menu" $MENU menu_night
tap $SETTINGS_ROW
shot_changed "$last" settings_night "opening the settings menu at night"
settled settings_night

# Export: the view-mode menu's "Export" opens the export menu; the text
# item expands under a tap and its button writes the outline.
tap_and_see "closing the settings menu" $CANVAS
open_menu "opening the navigation bar's menu" $MENU menu_export
tap $EXPORT_ROW
shot_changed "$last" export_menu "opening the export menu"
settled export_menu
# The wheel over the menu brings its last items into view.
xdotool mousemove --window "$wid" $TXT_ITEM
for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 5; done
shot_changed "$last" export_end "scrolling the export menu to its end"
settled export_end
tap $TXT_ITEM
shot_changed "$last" export_txt "expanding the text item"
settled export_txt
tap $CREATE_TXT
outline_written() { [ -s "$outline" ] && grep -q "^> Title: " "$outline"; }
wait_for "the outline written by the text item" outline_written
shot export_saved

echo "editor-session: passed; pictures in $out (EditorSession_*.png)"
