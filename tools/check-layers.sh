#!/usr/bin/env bash
# Checks that every #include of the project's own headers goes down the
# layers, never up or sideways:
#
#   base/ <- rules/ <- engine/ <- input/ <- front ends
#
# A folder may include its own headers and those of the layers below it. The
# front ends are cli/ (the unattended check and lorvik-check), ui/ (the
# desktop program), web/ (the page's engine and the Node entry, which run the
# unattended check of cli/ as lorvik does, so it may include cli/), tools/
# and bench/ (which may use the generator in tools/). Tests may include
# anything.
#
# ui/ is four folders, by what a file may use:
#   ui/dialog/    what both dialogs share, without a toolkit: the core only;
#   ui/qt/        the Qt dialog: the shared layer, and ui/launcher/ for the
#                 message that no display can be reached;
#   ui/win32/     the Win32 dialog: the shared layer;
#   ui/launcher/  the program lorvik, without Qt: cli/ (it runs the unattended
#                 check) and, on Windows, ui/win32/ (lorvik.exe draws the
#                 dialog itself).
# Qt's headers belong to ui/qt/ alone; windows.h and the other Windows
# headers stay out of ui/dialog/ and ui/qt/. A source file directly in ui/ or
# in another folder of it belongs to none of these and is refused too.
# Prints every include that breaks a rule and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]="base"
  [rules]="base rules"
  [engine]="base rules engine"
  [input]="base rules engine input"
  [cli]="base rules engine input cli"
  [ui/dialog]="base rules engine input ui/dialog"
  [ui/qt]="base rules engine input ui/dialog ui/qt ui/launcher"
  [ui/win32]="base rules engine input ui/dialog ui/win32"
  [ui/launcher]="base rules engine input cli ui/launcher ui/win32"
  [web]="base rules engine input cli web"
  [tools]="base rules engine input tools"
  [bench]="base rules engine input tools bench"
)

sources=(--include='*.h' --include='*.cpp' --include='*.in' --include='*.rc')
status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"${rest#*:}")
    [[ "$target" == */* ]] || continue  # generated headers (ui_*.h) and headers beside the file
    layer=${target%%/*}
    [ "$layer" = ui ] && layer=$(cut -d/ -f1-2 <<<"$target")
    if [[ " ${allowed[$folder]} " != *" $layer "* ]]; then
      echo "$file:$line: $folder/ may not include $target"
      status=1
    fi
  done < <(grep -rn "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" || true)
done

# Every source file of ui/ lies in one of its folders.
while IFS= read -r file; do
  echo "$file: ui/ holds its sources in ui/dialog/, ui/qt/, ui/win32/ or ui/launcher/"
  status=1
done < <(find ui -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' -o -name '*.rc' \) |
  grep -v -E '^ui/(dialog|qt|win32|launcher)/' || true)

# The toolkits' headers, by folder: Qt in ui/qt/ alone (its generated ui_*.h
# too), the Windows headers nowhere in the shared layer or the Qt dialog.
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  [ "$folder" = ui/qt ] && continue
  while IFS= read -r hit; do
    echo "${hit%%:*}:$(cut -d: -f2 <<<"$hit"): only ui/qt/ may include Qt"
    status=1
  done < <(grep -rHn "${sources[@]}" -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q|"ui_)' "$folder" || true)
done
for folder in ui/dialog ui/qt; do
  while IFS= read -r hit; do
    echo "${hit%%:*}:$(cut -d: -f2 <<<"$hit"): $folder/ may not include the Windows headers"
    status=1
  done < <(grep -rHin "${sources[@]}" -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows|winuser|wingdi|commctrl|commdlg|shellapi)\.h>' "$folder" || true)
done

if [ "$status" -eq 0 ]; then echo "layers: every include goes down"; fi
exit "$status"
