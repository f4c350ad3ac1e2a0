#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the top of
# every source file that lacks it, in the comment of the file's kind; a file that
# has it is left as it is, so the script can run again at any time.
#   tools/spdx.sh           add the line where it is missing
#   tools/spdx.sh --check   change nothing; name each file without it, status 1 if any
#
# Where the line goes:
#   .cpp .h                               // line, first
#   .sh .bash .py CMakeLists.txt .cmake,  # line, after a #! line
#   .ci/run, .service .conf .desktop,
#   .clang-format .gitignore
#   .ui .qrc .svg                         <!-- --> after the <?xml ...?> declaration
#                                         (which must stay first), else first
#   manual pages (.1)                     .\" line, first
# The panel files, panels.qrc, src/ui/panels.{h,cpp}, src/shell/callbacks.h and
# src/shell/callback_table.cpp are written by tools/gen_panels.py, which puts the
# line in itself: they are made again here, never edited (its --check would fail).
# Left without the line, as their formats allow no comment or carry the licence
# themselves: LICENSE, packaging/copyright (the licence, machine-readable),
# packaging/changelog (Debian's format: its first line is the newest entry),
# pictures (.png) and the documents (.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
readonly kLine="SPDX-License-Identifier: GPL-3.0-or-later"
readonly kHeadLines=5 # the line counts when it stands within the first lines
check=0
[ "${1:-}" = "--check" ] && check=1

# The files of the source tree: git's list (with new files not yet added) in a
# checkout, otherwise every file outside the build folders.
list_files() {
  if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git -C "$root" ls-files --cached --others --exclude-standard -z | tr '\0' '\n'
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
  fi
}

# The comment kind of a file, or nothing for a file that carries no line.
kind_of() {
  case "$1" in
    LICENSE | packaging/copyright | packaging/changelog | *.png | *.md) ;;
    *.cpp | *.h) echo slash ;;
    *.sh | *.bash | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt | .ci/run) echo hash ;;
    *.service | *.conf | *.desktop | .clang-format | .gitignore) echo hash ;;
    *.ui | *.qrc | *.svg) echo xml ;;
    *.1) echo roff ;;
  esac
}

has_line() {
  head -n "$kHeadLines" "$1" | grep -qF "$kLine"
}

add_line() { # file, kind
  local f=$1 kind=$2 tmp
  tmp=$(mktemp "$f.spdx.XXXXXX")
  case "$kind" in
    slash) { echo "// $kLine"; cat "$f"; } > "$tmp" ;;
    roff) { echo ".\\\" $kLine"; cat "$f"; } > "$tmp" ;;
    hash)
      if head -n 1 "$f" | grep -q '^#!'; then
        { head -n 1 "$f"; echo "# $kLine"; tail -n +2 "$f"; } > "$tmp"
      else
        { echo "# $kLine"; cat "$f"; } > "$tmp"
      fi
      ;;
    xml)
      if head -n 1 "$f" | grep -q '^<?xml'; then
        { head -n 1 "$f"; echo "<!-- $kLine -->"; tail -n +2 "$f"; } > "$tmp"
      else
        { echo "<!-- $kLine -->"; cat "$f"; } > "$tmp"
      fi
      ;;
  esac
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
}

# the generated files first, made by their generator with the line in them
if [ "$check" -eq 0 ] && [ -f tools/gen_panels.py ]; then
  python3 tools/gen_panels.py
fi

missing=0
while IFS= read -r f; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  kind=$(kind_of "$f")
  [ -n "$kind" ] || continue
  has_line "$f" && continue
  if [ "$check" -eq 1 ]; then
    echo "no licence line: $f"
    missing=$((missing + 1))
  else
    add_line "$f" "$kind"
    echo "added: $f"
  fi
done < <(list_files)

if [ "$check" -eq 1 ] && [ "$missing" -gt 0 ]; then
  echo "$missing files lack \"$kLine\" (tools/spdx.sh adds it)"
  exit 1
fi
exit 0
