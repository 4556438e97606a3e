#!/usr/bin/env bash
# Checks that every control class that overrides Tick also answers
# IsTickIdle: a parent leaves out the pass over its children while all of
# them answer idle, and the base answers for the base tick only, so a tick
# of a class's own would be left out unseen. Counted per file: a file with
# n Tick overrides declares at least n IsTickIdle overrides. Exits non-zero
# and lists the files that do not.
#
#   scripts/check-tick-idle.sh
set -euo pipefail
cd "$(dirname "$0")/.."

files=$(find . \( -path ./.git -o -path './build*' -o -path ./cmake -o -path ./scripts \) -prune -o \
          -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort)

awk '
  FNR == 1 { if (prev != "") check(prev); prev = FILENAME; ticks = 0; idles = 0 }
  /bool[ \t]+Tick\(\)[ \t]*(const[ \t]*)?(override|final)/ { ticks++ }
  /bool[ \t]+IsTickIdle\(\)[ \t]*const/ { idles++ }
  function check(name) {
    if (ticks > idles) {
      print "check-tick-idle: " name ": " ticks " Tick override(s), " idles " IsTickIdle"
      bad = 1
    }
  }
  END {
    if (prev != "") check(prev)
    if (bad) exit 1
    print "check-tick-idle: ok"
  }
' $files
