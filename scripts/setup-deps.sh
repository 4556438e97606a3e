#!/usr/bin/env bash
# The single list of what Tarlen needs from Debian. Idempotent: quiet and quick
# when everything is installed already.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # linker: links the large sanitizer test executables several times faster
  lld
  # compiler cache: rebuilds in several checkouts share their objects
  ccache
  # window, input, OpenGL, headless display
  libglfw3-dev libgl-dev libgl1-mesa-dri xvfb xauth
  # PDF, PNG, deflate
  libhpdf-dev libpng-dev zlib1g-dev
  # shaping, glyphs, image decode and resize
  libharfbuzz-dev libstb-dev
  # digests, AES
  libssl-dev
  # HTTP, JSON, OAuth2
  libcpprest-dev libboost-system-dev
  # XMP, NFC, 7z archives (liblzma: headers checked before libarchive reads them)
  libtinyxml2-dev libutf8proc-dev libarchive-dev liblzma-dev
  # imported outlines and maps
  libxml2-dev
  # audio
  libsdl2-dev libsndfile1-dev
  # the desktop's file chooser and file manager over the session bus; a
  # private bus for the tests
  libdbus-1-dev dbus-daemon
  # fonts for the asset pack
  fonts-liberation fonts-liberation2 fonts-noto-core fonts-noto-cjk
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev 7zip poppler-utils qpdf libxml2-utils curl
  # a headless browser that opens the exported web pages
  chromium-headless-shell
  # asset pack: fonts and tools
  fonts-aenigma fonts-breip fonts-comfortaa fonts-comic-neue fonts-dancingscript fonts-ebgaramond-extra
  fonts-eurofurence fonts-havana fonts-humor-sans fonts-kaushanscript fonts-klaudia-berenika fonts-kristi
  fonts-okolaks fonts-rufscript fonts-yanone-kaffeesatz
  # asset pack: SVG rasteriser; certificates for npm, which fetches svg-pan-zoom
  # (scripts/fetch-assets.sh; npm itself is added below when missing)
  librsvg2-bin ca-certificates
  # benchmarks: libjpeg-turbo as the JPEG writer's yardstick
  libjpeg-dev
  # pictures of the running program (scripts/home-screen.sh): clicks and
  # screen grabs under Xvfb
  xdotool imagemagick
  # the installer's desktop tools (xdg-mime, update-desktop-database,
  # update-mime-database); its tests run them and desktop-file-validate
  xdg-utils desktop-file-utils shared-mime-info
)

# npm may come from elsewhere than Debian; only a machine without any npm
# command gets the package.
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

# One query for the whole list: each dpkg-query reads the whole status
# database, so one call per package cost seconds on every run.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
