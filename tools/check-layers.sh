#!/usr/bin/env bash
# Checks that every #include of the project's own headers goes down the
# layers, never up or sideways:
#
#   base/ <- rules/ <- engine/ <- input/ <- front ends
#
# A folder may include its own headers and those of the layers below it. The
# front ends are cli/ (the unattended check and lorvik-check), ui/ (the
# desktop program, which also starts the unattended check, so it may include
# cli/), web/ (the page's engine and the Node entry, which run the unattended
# check of cli/ as lorvik does, so it may include cli/), tools/ and bench/
# (which may use the generator in tools/). Tests may include anything. Prints every include that breaks the rule and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]="base"
  [rules]="base rules"
  [engine]="base rules engine"
  [input]="base rules engine input"
  [cli]="base rules engine input cli"
  [ui]="base rules engine input cli ui"
  [web]="base rules engine input cli web"
  [tools]="base rules engine input tools"
  [bench]="base rules engine input tools bench"
)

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
    if [[ " ${allowed[$folder]} " != *" $layer "* ]]; then
      echo "$file:$line: $folder/ may not include $target"
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.in' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" || true)
done

# Inside ui/: the layer the two dialogs share (ui/DialogState.*,
# ui/PrintLayout.*) knows no
# toolkit and nothing else of ui/; the Win32 dialog (ui/win32/) knows no Qt.
while IFS= read -r hit; do
  echo "${hit%%:*}:$(cut -d: -f2 <<<"$hit"): the shared dialog layer may not include $(cut -d: -f3- <<<"$hit" | sed 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//')"
  status=1
done < <(grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q|<windows\.h>|"ui/|"ui_)' \
  ui/DialogState.h ui/DialogState.cpp ui/PrintLayout.h ui/PrintLayout.cpp |
  grep -v -E '"ui/(DialogState|PrintLayout)\.h"' || true)
while IFS= read -r hit; do
  echo "${hit%%:*}:$(cut -d: -f2 <<<"$hit"): the Win32 dialog may not include Qt"
  status=1
done < <(grep -rHn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q|"ui_|"ui/(LorvikDlg|AboutDlg|QtText|PrintJob|FileNames|DialogMode)\.h")' ui/win32 || true)

if [ "$status" -eq 0 ]; then echo "layers: every include goes down"; fi
exit "$status"
