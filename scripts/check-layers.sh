#!/usr/bin/env bash
# Checks the layering of the source folders: a folder includes the project
# headers of the folders its row names (and its own) and no others. Every
# folder that holds sources needs a row; a new folder adds its row when it
# lands. Exits non-zero and lists the offending lines when a rule is broken.
#
#   scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# folder: the folders it may include besides itself
RULES=(
  "platform:"
  "foundation: platform"
  "render: foundation platform"
  "gui/core: render foundation platform"
  "text: gui/core render foundation platform"
  "gui/widgets: gui/content text gui/core render foundation platform"
  "gui/content: gui/widgets text gui/core render foundation platform"
  "export: styles vevomap/editor vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  "cloud: foundation platform"
  "vevomap/document: gui/widgets gui/content text gui/core render foundation platform"
  "vevomap/editor: styles vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  "styles: vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  "newmap: cloud styles vevomap/editor vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  "library: newmap styles cloud vevomap/editor vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  # The setup programs use the files, XML and platform services only.
  "setup/installer: foundation platform"
  "setup/uninstaller: foundation platform"
  "app: library newmap styles cloud vevomap/editor vevomap/document export gui/widgets gui/content text gui/core render foundation platform"
  # Build-time programs stand alone.
  "tools:"
  # Except the theme thumbnails' generator: it draws with the program's own libraries.
  "tools/themethumbs: tools styles vevomap/editor vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  # And the built-in templates' generator, which saves and draws maps with them.
  "tools/templatemaker: tools styles vevomap/editor vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  # What those two share: the sample map, its drawing, and the window as the benches make it.
  "tools/common: bench styles vevomap/editor vevomap/document gui/widgets gui/content text gui/core render foundation platform"
  "bench: app library newmap styles cloud vevomap/editor vevomap/document export gui/widgets gui/content text gui/core render foundation platform"
  # Tests may build the benchmarks' maps (bench/BenchMaps.h) to check edits at map scale.
  "tests: setup/installer setup/uninstaller bench app library newmap styles cloud vevomap/editor vevomap/document export gui/widgets gui/content text gui/core render foundation platform"
)

rules=$(printf '%s\n' "${RULES[@]}")

files=$(find . \( -path ./.git -o -path './build*' -o -path ./cmake -o -path ./scripts \) -prune -o \
          -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) \
          -print | sed 's|^\./||' | sort)

# One pass over every file's quoted includes. The row of a file is the
# longest folder that is a prefix of its path; an include names a project
# folder by its first component (two for gui/, vevomap/ and setup/); anything else, such as
# "support/GLHarness.h" in tests/, is the including folder's own.
awk -v rules="$rules" '
  BEGIN {
    n = split(rules, lines, "\n")
    for (i = 1; i <= n; i++) {
      split(lines[i], parts, ":")
      folder = parts[1]
      folders[folder] = 1
      allowed[folder] = " " folder " " parts[2] " "
    }
  }
  function row_of(path,   best, f) {
    best = ""
    for (f in folders) {
      if (index(path, f "/") == 1 && length(f) > length(best)) best = f
    }
    return best
  }
  FNR == 1 {
    row = row_of(FILENAME)
    if (row == "") {
      print "check-layers: " FILENAME ": its folder has no row in scripts/check-layers.sh"
      bad = 1
    }
  }
  row != "" && /^[ \t]*#[ \t]*include[ \t]*"/ {
    include = $0
    sub(/^[^"]*"/, "", include)
    sub(/".*$/, "", include)
    if (index(include, "/") == 0) next
    split(include, comps, "/")
    target = comps[1]
    if (target == "gui" || target == "vevomap" || target == "setup") target = target "/" comps[2]
    if (!(target in folders)) next
    if (index(allowed[row], " " target " ") == 0) {
      print "check-layers: " FILENAME ":" FNR ": " row " may not include " include
      bad = 1
    }
  }
  END {
    if (bad) exit 1
    print "check-layers: ok"
  }
' $files

# The tick rule rides along: it is checked wherever the layers are.
bash scripts/check-tick-idle.sh
