#!/usr/bin/env bash
# Pictures of the running program's home screen: starts Tarlen with the
# README's run command under Xvfb (screen 1600x1200x24) with a temporary
# HOME, once with the Day and once with the Night skin, and saves the home
# screen and each of its three menus (main, settings, help) in
# build/test-artifacts/ as HomeScreenProgram_<skin>[_<menu>].png. The click
# positions are those of the 1200 x 800 window on that screen.
#
#   scripts/home-screen.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/test-artifacts"
mkdir -p "$out"

if [ -z "${HOME_SCREEN_INNER:-}" ]; then
  bash "$root/scripts/setup-deps.sh"
  exec env HOME_SCREEN_INNER=1 xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$@"
fi

# App-bar buttons and the main menu's last row ("Help").
DOTS="1170 23"
GEAR="1128 23"
HELP_ROW="1110 304"

shot() {  # name
  import -window "$wid" "$out/HomeScreenProgram_$1.png"
}
click() {  # x y
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  sleep 1
}
close_menu() {
  xdotool key --window "$wid" Escape
  click 600 600
}

for skin in Day Night; do
  home=$(mktemp -d)
  settings="$home/.local/share/Larkspinel/Tarlen/AppSettings"
  mkdir -p "$settings"
  printf '<>\n<UI Skin="%s"></UI>\n</>\n' "$skin" > "$settings/Graphics.xml"
  HOME="$home" bash "$root/scripts/run.sh" &
  pid=$!
  wid=$(xdotool search --sync --name "Tarlen" | head -1)
  sleep 4  # the asset groups load one a frame
  shot "$skin"
  click $DOTS; shot "${skin}_MainMenu"; close_menu
  click $GEAR; shot "${skin}_SettingsMenu"; close_menu
  click $DOTS; click $HELP_ROW; shot "${skin}_HelpMenu"; close_menu
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
done
echo "home-screen: pictures in $out"
