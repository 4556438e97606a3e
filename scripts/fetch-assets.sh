#!/usr/bin/env bash
# Fetches the third-party files that the asset pack embeds but the repository
# does not hold: the published svg-pan-zoom script (HTML exports embed it).
#
#   scripts/fetch-assets.sh <dest-file> [cache-dir]
#
# <dest-file> receives package/dist/svg-pan-zoom.js of svg-pan-zoom 3.6.0.
# The package tarball is kept in [cache-dir] (default: the folder of
# <dest-file>) and checked against the digest below, so later builds need no
# network. The tarball comes only through `npm pack`. Exits non-zero, writing
# nothing, when the tarball cannot be had or does not match.
set -euo pipefail

PACKAGE=svg-pan-zoom
VERSION=3.6.0
TARBALL="${PACKAGE}-${VERSION}.tgz"
# The registry's integrity value of the tarball:
#   sha512-ZBEL2z/n/W2fLLFzn3NTQgd+7QEfbrKvKmu29U3qvMflmJgLaWkwKbOzWJYESFidTiGYMHkijAKmY6m64moyYg==
SHA512=64110bdb3fe7fd6d9f2cb1739f735342077eed011f6eb2af2a6bb6f54deabcc7e598980b69693029b3b358960448589d4e21983079228c02a663a9bae26a3262
MEMBER=package/dist/svg-pan-zoom.js

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <dest-file> [cache-dir]" >&2
  exit 2
fi
dest=$1
cache=${2:-$(dirname "$dest")}
mkdir -p "$cache" "$(dirname "$dest")"

matches() {
  [ -f "$1" ] && [ "$(sha512sum "$1" | cut -d' ' -f1)" = "$SHA512" ]
}

cached="$cache/$TARBALL"
if ! matches "$cached"; then
  work=$(mktemp -d "$cache/.fetch.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-assets: npm is missing (scripts/setup-deps.sh installs it)" >&2
    exit 1
  fi
  # npm fetches from the registry it is configured with; its own cache
  # answers repeated fetches without the network.
  (cd "$work" && npm pack "${PACKAGE}@${VERSION}" --prefer-offline --silent \
      --pack-destination "$work" >/dev/null 2>"$work/fetch.log") || true
  if [ ! -f "$work/$TARBALL" ]; then
    echo "fetch-assets: npm could not fetch ${PACKAGE}@${VERSION}:" >&2
    cat "$work/fetch.log" >&2
    exit 1
  fi
  if ! matches "$work/$TARBALL"; then
    echo "fetch-assets: ${TARBALL} does not match its recorded sha512" >&2
    exit 1
  fi
  mv -f "$work/$TARBALL" "$cached"
fi

tmp="$dest.tmp.$$"
if ! tar -xzOf "$cached" "$MEMBER" >"$tmp" || [ ! -s "$tmp" ]; then
  rm -f "$tmp"
  echo "fetch-assets: ${MEMBER} missing from ${TARBALL}" >&2
  exit 1
fi
mv -f "$tmp" "$dest"
