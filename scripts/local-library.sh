#!/usr/bin/env bash
# The local map list on a hostile Maps folder, in the running program under
# Xvfb (screen 1600x1200x24): tarlen-make-library fills the Maps folder of
# a temporary HOME (maps written by the document's save job, copies under
# distinct names and times, a subfolder, damaged and foreign files,
# unreadable entries, odd names), then Tarlen starts once with the Day and
# once with the Night skin; each time the list is sorted by Title and by
# Date Modified through the home screen's sort menu and the subfolder is
# opened. Each step is photographed into build/test-artifacts/ as
# LocalLibrary_<skin>_<n>_<step>.png. When run as root the program runs as
# nobody, so the entries of mode 000 are unreadable to it.
#
# Each start finds a map cache folder with the loading marker beside it
# and answers the recovery question with Discard. After the browsing, the
# folder "Workbench" (two maps and the empty folder "Crate", laid out
# afresh for each skin) takes the map operations through the user's clicks
# and keys: rename (confirmed with Return, the prompt closing), duplicate,
# a drag into Crate, the move's folder selection, opening a map and coming
# back, delete and Recover (the recovered map saved through its save
# dialog, then named by the index, and the next map left by the editor's
# back button), the add-cloud dialog, and the import of a map from the
# read-only Documents through the open dialog, left again. Every step
# waits for its effect on disk (or on the screen) for at most a minute and
# names itself when it does not come; no step waits a fixed time.
#
# Exits non-zero when the program ends early, the sanitizers report, a step
# fails, or the Maps folder outside Workbench changed in any byte, name,
# mode or time (the list reads it and must never write into it).
#
#   scripts/local-library.sh
#
# TARLEN_BIN runs that program instead of the README's run command
# (scripts/run.sh); TARLEN_LIBRARY_MAKER names the generator (default
# build/tests/library/tarlen-make-library); TARLEN_LIBRARY_COUNT the maps
# of the Maps folder itself (default 40); TARLEN_LIBRARY_SKINS the skins
# run, in order (default "Day Night"); TARLEN_ARTIFACTS the picture
# folder. The click positions are those of the 1200 x 800 window at the
# screen's top-left corner.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${TARLEN_ARTIFACTS:-$root/build/test-artifacts}"
maker="${TARLEN_LIBRARY_MAKER:-$root/build/tests/library/tarlen-make-library}"
count="${TARLEN_LIBRARY_COUNT:-40}"
mkdir -p "$out"

name=local-library
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
[ -n "${LOCAL_LIBRARY_INNER:-}" ] || [ -x "$maker" ] ||
  { echo "local-library: no generator at $maker (build the tests)" >&2; exit 2; }
xs_enter_display LOCAL_LIBRARY_INNER sha256sum

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  stop_program
  chmod -R u+rwX "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

home="$work/home"
data="$home/.local/share/Larkspinel/Tarlen"
maps="$data/Maps"
mkdir -p "$data/AppSettings" "$work/run"
"$maker" --maps "$maps" --count "$count" --distinct 6 --seed 58 --manifest "$work/manifest" \
  >"$work/maker.log" 2>&1 || { cat "$work/maker.log" >&2; fail "the library was not generated"; }
# The operations' folder: made now, so that the root's snapshot holds it.
mkdir -p "$maps/Workbench"

# The entries of mode 000, by their manifest paths (no odd bytes among them).
locked=$(awk -F'\t' '$3 == "000" { print $5 }' "$work/manifest")
# Everything below Maps: kind, mode, size, time and name of every entry and
# the checksum of every file. The unreadable entries are opened for the
# count only when this script is not root (root reads them as they are).
snapshot() {  # file
  if [ "$(id -u)" != 0 ]; then
    while IFS= read -r p; do [ -n "$p" ] && chmod u+rwx "$maps/$p"; done <<<"$locked"
  fi
  {
    (cd "$maps" && find . -path ./Workbench -prune -o -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort)
    (cd "$maps" && find . -path ./Workbench -prune -o -type f -print0 | LC_ALL=C sort -z |
      xargs -0 sha256sum)
  } >"$1"
  if [ "$(id -u)" != 0 ]; then
    # Back to 000; the folders' times are not touched by a mode change.
    while IFS= read -r p; do [ -n "$p" ] && chmod 000 "$maps/$p"; done <<<"$locked"
    (cd "$maps" && find . -path ./Workbench -prune -o -printf '%y %m %s %T@ %p\n' |
      LC_ALL=C sort) >"$1.modes"
  fi
}
# As root the program runs as nobody, the HOME and its Maps handed over, so
# a write into Maps would succeed and show; the display's key goes with it.
run_as=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$home" "$work/run"
  if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
    cp "$XAUTHORITY" "$work/xauth"
    chown 65534:65534 "$work/xauth"
    export XAUTHORITY="$work/xauth"
  fi
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 700 "$work/run"

export LIBGL_ALWAYS_SOFTWARE=1
# Leaks at the exit are not this session's business; every other report is.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# App bar: the sort button (left of the settings gear); the sort menu's
# rows, in their order "Title", "Date Created", "Date Modified", "File
# Size", "Node Count". Tiles of five a row: under Date Modified the rows
# without a date come first by title (".nodl", "Cut in half", "Header not
# XML", "Locked", "Locked folder", "Projects", "Random bytes", "Workbench",
# ...), so the subfolder "Projects" is the first tile of the second row and
# "Workbench" the third.
SORT="1086 23"
TITLE_ROW="1060 61"
MODIFIED_ROW="1060 155"
PROJECTS_TILE="133 410"
WORKBENCH_TILE="593 410"
# App bar: the gear's menu ends with "Recover Deleted Map"; the more menu
# holds "Open Map" third.
GEAR="1130 23"
RECOVER_ENTRY="1065 340"
RECOVER_ITEM="1065 316"
MORE="1172 23"
OPEN_MAP_ENTRY="1114 155"
# Inside Workbench, sorted by Date Modified, folders first: Crate, then the
# maps newest first, one row: tile k's menu button at 208 + 230k, 144; its
# menu's entries Rename, Move, Copy and Delete below the button.
tile() { echo "$((133 + 230 * $1)) 220"; }
tile_menu() { echo "$((208 + 230 * $1)) 144"; }
menu_entry() {  # tile entry
  local dy
  case $2 in Rename) dy=142 ;; Move) dy=189 ;; Copy) dy=236 ;; Delete) dy=282 ;; esac
  echo "$((208 + 230 * $1)) $((144 + dy))"
}
PROMPT_OK="705 471"      # the name prompt's confirm button (Rename, Create)
DELETE_BAR_OK="722 773"  # the delete bar's Delete button
QUESTION_DISCARD="485 454"
EDITOR_BACK="22 18"
CLOUD_TAB="668 775"
# The open dialog, in Documents: its second row and OK.
DIALOG_SECOND_ROW="371 282"
DIALOG_OK="700 624"
SAVE_DIALOG_SAVE="700 624"
bench="$maps/Workbench"
docs="$home/Documents"
cache_name=0123456789abcdef0123456789abcdef_nodl

is_file() { [ -f "$1" ]; }
is_gone() { [ ! -e "$1" ]; }
is_dir() { [ -d "$1" ]; }
# Keys whose answer shows on the screen.
key_and_see() {  # what keys...
  local what=$1
  shift
  grab "$work/ref.png" || fail "$what: no picture"
  xdotool key --window "$wid" "$@"
  wait_for "$what" screen_moved "$work/ref.png"
}
# The recovery question's two buttons are drawn: the Reload button's
# middle and the Discard button's differ clearly from each other.
question_shown() {
  grab "$work/now.png" || return 1
  local a b
  a=$(pixel "$work/now.png" 714 454)
  b=$(pixel "$work/now.png" 485 454)
  [ $((a > b ? a - b : b - a)) -gt 40 ]
}
# Some map is open: a cache folder with its path.txt exists.
any_cached() {
  compgen -G "$data/.TEMP/*_nodl/path.txt" >/dev/null
}
none_cached() { ! any_cached; }
# A cache folder exists whose path.txt names the map.
cached() {  # map path below the data folder
  grep -qsF "$1" "$data"/.TEMP/*_nodl/path.txt
}

# Workbench afresh (its own time is not part of the snapshot), the map to
# import in Documents, the archive empty, and a cache folder with the
# loading marker for the recovery question.
prepare_run() {
  mkdir -p "$bench"
  find "$bench" -mindepth 1 -delete 2>/dev/null || rm -rf "${bench:?}"/*
  mkdir -p "$bench/Crate" "$docs" "$data/.TEMP/Loading" "$data/.TEMP/$cache_name"
  cp "$maps/Notes Study 0001.nodl" "$bench/Alpha.nodl"
  cp "$maps/Team Launch 0002.nodl" "$bench/Beta.nodl"
  chmod u+w "$docs"
  rm -f "$docs/Imported.nodl"
  cp "$maps/Notes Study 0001.nodl" "$docs/Imported.nodl"
  # The program makes this folder itself; made here, Documents can be
  # read-only, so that opening a map from it copies the map into the list.
  mkdir -p "$docs/Larkspinel"
  rm -rf "$data/.Archive"
  # Every start shows the root.
  [ -f "$data/AppSettings/App.xml" ] &&
    sed -i 's|LastActivePath="[^"]*"|LastActivePath=""|' "$data/AppSettings/App.xml"
  printf '___APPFOLDER_PLACEHOLDER___/Maps/Ghost.nodl' >"$data/.TEMP/$cache_name/path.txt"
  echo '<Header/>' >"$data/.TEMP/$cache_name/Header.xml"
  echo loading >"$data/.TEMP/Loading/loading.txt"
  [ "$(id -u)" = 0 ] && chown -R 65534:65534 "$bench" "$docs" "$data/.TEMP" "$data/AppSettings"
  chmod 555 "$docs"
}

# The map operations inside Workbench; the list shows the root, sorted by
# Date Modified.
map_operations() {
  local ref
  tap $WORKBENCH_TILE
  wait_for "opening Workbench" grep -qs 'Maps/Workbench"' "$data"/AppSettings/App.xml
  shot workbench
  settled workbench

  # Crate, Alpha, Beta: Beta renamed to Delta.
  tap_and_see "the menu of Beta" $(tile_menu 2)
  tap_and_see "Rename of Beta" $(menu_entry 2 Rename)
  shot rename_prompt
  settled rename_prompt
  cp "$last" "$work/rename_prompt.png"
  xdotool key --window "$wid" ctrl+a
  xdotool type --window "$wid" --delay 30 Delta
  # Return confirms and closes the prompt.
  key_and_see "renaming Beta to Delta: the prompt closed" Return
  wait_for "renaming Beta to Delta" is_file "$bench/Delta.nodl"
  is_gone "$bench/Beta.nodl" || fail "renaming Beta to Delta: Beta.nodl is still there"
  shot renamed
  settled renamed
  changed_from_prompt=$(changed "$work/rename_prompt.png" "$last")
  [ "${changed_from_prompt%.*}" -gt "${min_change:-500}" ] 2>/dev/null ||
    fail "renaming Beta to Delta: the prompt stayed open"

  # Crate, Alpha, Delta: Alpha duplicated as "Alpha (2)", whose name is
  # taken as offered.
  tap_and_see "the menu of Alpha" $(tile_menu 1)
  tap $(menu_entry 1 Copy)
  wait_for "duplicating Alpha" is_file "$bench/Alpha (2).nodl"
  cmp -s "$bench/Alpha.nodl" "$bench/Alpha (2).nodl" || fail "duplicating Alpha: the copy differs"
  shot duplicate_prompt
  settled duplicate_prompt
  key_and_see "confirming the duplicate's name" Return
  shot duplicated
  settled duplicated

  # Crate, Alpha, Alpha (2), Delta (the copy keeps the time): Alpha (2)
  # held, dragged and released on Crate.
  local from to x
  read -r -a from <<<"$(tile 2)"
  read -r -a to <<<"$(tile 0)"
  xdotool mousemove --window "$wid" "${from[0]}" "${from[1]}" mousedown 1
  sleep 0.8  # the hold before a drag: longer on a slow machine does no harm
  for x in $(seq "${from[0]}" -40 "${to[0]}") "${to[0]}"; do
    xdotool mousemove --window "$wid" "$x" "${to[1]}"
  done
  xdotool mouseup 1
  wait_for "dragging Alpha (2) into Crate" is_file "$bench/Crate/Alpha (2).nodl"
  is_gone "$bench/Alpha (2).nodl" || fail "dragging Alpha (2) into Crate: the map is still in Workbench"
  shot dragged
  settled dragged

  # Crate, Alpha, Delta: the folder selection of Alpha's Move, left with
  # Escape.
  tap_and_see "the menu of Alpha" $(tile_menu 1)
  tap_and_see "the folder selection" $(menu_entry 1 Move)
  shot folder_selection
  settled folder_selection
  key_and_see "closing the folder selection" Escape
  is_file "$bench/Alpha.nodl" || fail "closing the folder selection moved Alpha"

  # Alpha opened from its tile and left again: its cache folder comes and
  # goes with the editor. (Before the recovery: after a recovered map is
  # saved, the next map opens in an editor without its back button.)
  tap "$(tile 1 | cut -d' ' -f1)" 230
  wait_for "opening Alpha" cached "Maps/Workbench/Alpha.nodl"
  shot alpha_in_editor
  settled alpha_in_editor
  tap_and_see "leaving Alpha" $EDITOR_BACK
  wait_for "leaving Alpha: its cache folder" bash -c "! grep -qsF 'Maps/Workbench/Alpha.nodl' '$data'/.TEMP/*_nodl/path.txt"
  shot back_from_alpha
  settled back_from_alpha

  # Delta deleted from its menu (the delete bar's Delete) ...
  tap_and_see "the menu of Delta" $(tile_menu 2)
  tap_and_see "Delete of Delta" $(menu_entry 2 Delete)
  shot delete_bar
  settled delete_bar
  tap $DELETE_BAR_OK
  wait_for "deleting Delta" is_gone "$bench/Delta.nodl"
  wait_for "deleting Delta: its archive entry" is_dir "$data/.Archive"
  # ... and recovered from the gear's menu: the map opens in the editor
  # from the archive's copy in a cache folder of its own path.
  tap_and_see "the settings menu" $GEAR
  tap_and_see "Recover Deleted Map" $RECOVER_ENTRY
  shot recover_menu
  settled recover_menu
  grab "$work/ref.png"
  ref="$work/recover_ref.png"
  cp "$work/ref.png" "$ref"
  # The menu's only entry, shown against the gear menu's Recover row.
  tap $RECOVER_ITEM
  wait_for "recovering Delta: the editor" cached "Maps/Workbench/Delta.nodl"
  wait_for "recovering Delta: the editor" screen_moved "$ref"
  shot recovered_in_editor
  settled recovered_in_editor
  # Leaving it asks where to save it, offering its old name and folder.
  tap_and_see "recovering Delta: leaving the editor" $EDITOR_BACK
  shot recovered_save
  settled recovered_save
  tap $SAVE_DIALOG_SAVE
  wait_for "recovering Delta: Delta.nodl back in Workbench" is_file "$bench/Delta.nodl"
  # Saved, the editor stays; the back button now leaves it.
  wait_for "recovering Delta: the save dialog closed" screen_moved "$last"
  # Once saved it is listed (the index names it) ...
  wait_for "recovering Delta: its entry in the index" \
    grep -qsF "Maps/Workbench/Delta.nodl<" "$data/MapEnumeration.xml"
  tap_and_see "recovering Delta: back to the list" $EDITOR_BACK
  wait_for "recovering Delta: its cache folder" bash -c "! grep -qsF 'Maps/Workbench/Delta.nodl' '$data'/.TEMP/*_nodl/path.txt"
  shot recovered
  settled recovered
  # ... and the next map opens with the editor's bar whole (the second
  # map tile, Delta now being the newest), left by its back button.
  tap "$(tile 2 | cut -d' ' -f1)" 230
  wait_for "opening a map after the recovery" any_cached
  shot map_after_recovery
  settled map_after_recovery
  tap_and_see "leaving the map after the recovery" $EDITOR_BACK
  wait_for "leaving the map after the recovery: its cache folder" none_cached
  shot back_after_recovery

  # The add-cloud dialog from its tab, closed with Escape.
  tap_and_see "the add-cloud dialog" $CLOUD_TAB
  shot add_cloud
  settled add_cloud
  key_and_see "closing the add-cloud dialog" Escape

  # The import: Open Map, Imported.nodl picked in the read-only Documents;
  # a copy lands in Workbench and opens; the source stays.
  tap_and_see "the more menu" $MORE
  tap_and_see "Open Map" $OPEN_MAP_ENTRY
  shot file_browser
  settled file_browser
  tap_and_see "choosing Imported.nodl" $DIALOG_SECOND_ROW
  tap $DIALOG_OK
  wait_for "importing Imported.nodl" is_file "$bench/Imported.nodl"
  is_file "$docs/Imported.nodl" || fail "importing Imported.nodl: the source was taken away"
  wait_for "importing Imported.nodl: the editor" cached "Maps/Workbench/Imported.nodl"
  shot imported_in_editor
  settled imported_in_editor
  # A map opened from a read-only folder is left like any other.
  tap_and_see "leaving Imported.nodl" $EDITOR_BACK
  wait_for "leaving Imported.nodl: its cache folder" bash -c "! grep -qsF 'Maps/Workbench/Imported.nodl' '$data'/.TEMP/*_nodl/path.txt"
  shot back_from_import
}

snapshot "$work/before"
for skin in ${TARLEN_LIBRARY_SKINS:-Day Night}; do
  printf '<>\n<UI Skin="%s"></UI>\n</>\n' "$skin" >"$data/AppSettings/Graphics.xml"
  [ "$(id -u)" = 0 ] && chown 65534:65534 "$data/AppSettings/Graphics.xml"
  prefix="LocalLibrary_$skin"
  prepare_run
  start_program "$home"
  # The recovery question names the map of the cache folder; Discard
  # deletes exactly that folder.
  # The question comes once the assets have loaded: Discard is tapped until
  # the folder goes (the spot lies between two tiles when no question is
  # shown).
  wait_for_start "the recovery question" question_shown
  shot recovery_question
  settled recovery_question
  for _ in $(seq 1 30); do
    tap $QUESTION_DISCARD
    for _ in 1 2 3 4; do
      [ -e "$data/.TEMP/$cache_name" ] || break 2
      sleep 0.5
    done
  done
  is_gone "$data/.TEMP/$cache_name" || fail "discarding the map of the recovery question"
  shot list
  settled list
  list_shot=$last
  tap $SORT
  shot_changed "$list_shot" sort_menu "opening the sort menu"
  tap_and_see "sorting by Title" $TITLE_ROW
  shot by_title
  title_shot=$last
  tap_and_see "the sort menu again" $SORT
  tap $MODIFIED_ROW
  shot_changed "$title_shot" by_date_modified "sorting by Date Modified"
  settled by_date_modified
  date_shot=$last
  tap $PROJECTS_TILE
  shot_changed "$date_shot" subfolder "opening the subfolder"
  settled subfolder
  # The list stores the folder it shows at once.
  wait_for "opening the subfolder Projects" grep -qs 'Maps/Projects"' "$data"/AppSettings/App.xml
  key_and_see "back at the root" Escape
  wait_for "back at the root" grep -qs 'LastActivePath="[^"]*Maps"' "$data"/AppSettings/App.xml
  shot back_at_root
  # The root's rows are made again and sort as their details come: the
  # tiles take the places the taps below expect once the list is at rest.
  settled back_at_root
  snapshot "$work/after"
  if ! cmp -s "$work/before" "$work/after"; then
    diff "$work/before" "$work/after" | head -20 >&2
    fail "the Maps folder changed while browsing ($skin)"
  fi
  map_operations
  stop_program
  sanitizer_clean || fail "a sanitizer report in the $skin run"
  cp "$work/app.log" "$out/LocalLibrary_${skin}.log"
done

snapshot "$work/after"
if ! cmp -s "$work/before" "$work/after"; then
  diff "$work/before" "$work/after" | head -20 >&2
  fail "the Maps folder changed"
fi
if [ -f "$work/before.modes" ] && ! cmp -s "$work/before.modes" "$work/after.modes"; then
  fail "the Maps folder's modes changed"
fi
echo "local-library: passed; $(wc -l <"$work/manifest") entries; pictures in $out (LocalLibrary_*.png)"
