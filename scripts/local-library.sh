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
# Exits non-zero when the program ends early, the sanitizers report, or the
# Maps folder changed in any byte, name, mode or time (the list reads it and
# must never write into it).
#
#   scripts/local-library.sh
#
# TARLEN_BIN runs that program instead of the README's run command
# (scripts/run.sh); TARLEN_LIBRARY_MAKER names the generator (default
# build/tests/library/tarlen-make-library); TARLEN_LIBRARY_COUNT the maps
# of the Maps folder itself (default 40); TARLEN_ARTIFACTS the picture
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
    (cd "$maps" && find . -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort)
    (cd "$maps" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
  } >"$1"
  if [ "$(id -u)" != 0 ]; then
    # Back to 000; the folders' times are not touched by a mode change.
    while IFS= read -r p; do [ -n "$p" ] && chmod 000 "$maps/$p"; done <<<"$locked"
    (cd "$maps" && find . -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort) >"$1.modes"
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
snapshot "$work/before"

export LIBGL_ALWAYS_SOFTWARE=1
# Leaks at the exit are not this session's business; every other report is.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# App bar: the sort button (left of the settings gear); the sort menu's
# rows, in their order "Title", "Date Created", "Date Modified", "File
# Size", "Node Count". Tiles of five a row: under Date Modified the rows
# without a date come first by title (".nodl", "Cut in half", "Header not
# XML", "Locked", "Locked folder", "Projects", ...), so the subfolder
# "Projects" is the first tile of the second row.
SORT="1086 23"
TITLE_ROW="1060 61"
MODIFIED_ROW="1060 155"
PROJECTS_TILE="133 410"

for skin in Day Night; do
  printf '<>\n<UI Skin="%s"></UI>\n</>\n' "$skin" >"$data/AppSettings/Graphics.xml"
  [ "$(id -u)" = 0 ] && chown 65534:65534 "$data/AppSettings/Graphics.xml"
  prefix="LocalLibrary_$skin"
  start_program "$home"
  sleep 4  # the asset groups load one a frame
  shot list
  settled list
  list_shot=$last
  click $SORT
  shot_changed "$list_shot" sort_menu "opening the sort menu"
  click $TITLE_ROW
  sleep 2
  shot by_title
  settled by_title
  title_shot=$last
  click $SORT
  sleep 2
  click $MODIFIED_ROW
  shot_changed "$title_shot" by_date_modified "sorting by Date Modified"
  settled by_date_modified
  date_shot=$last
  click $PROJECTS_TILE
  shot_changed "$date_shot" subfolder "opening the subfolder"
  settled subfolder
  # The list stores the folder it shows at once.
  grep -q 'Maps/Projects"' "$data"/AppSettings/*.xml || fail "the subfolder Projects was not opened"
  xdotool key --window "$wid" Escape
  sleep 2
  shot back_at_root
  settled back_at_root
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
