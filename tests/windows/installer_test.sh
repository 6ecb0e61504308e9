#!/usr/bin/env bash
# The Windows package under Wine: the installer installs silently for the
# current user (no administrator), with the programs, the README, the
# Start-menu entry and the uninstall entry (the maker as publisher); the
# installed lorvik.exe checks a file; the uninstaller removes all of it
# again. The zip holds the same programs.
# usage: installer_test.sh BUILD_WINDOWS_DIR LORVIK_GEN
set -euo pipefail
build=$(cd "$1" && pwd)
gen=$2
export WINEDEBUG=${WINEDEBUG:--all}
prefix=${WINEPREFIX:?WINEPREFIX must name the Wine prefix}
version=$(sed -n 's/^project(lorvik VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
fail() { echo "installer_test: $*" >&2; exit 1; }

users=("$prefix"/drive_c/users/*/AppData)
appdata=$(dirname "${users[0]}")/AppData
target="$appdata/Local/Programs/Lorvik"
menu="$appdata/Roaming/Microsoft/Windows/Start Menu/Programs/Lorvik"
[ ! -e "$target" ] || rm -rf "$target"

wine "$build/lorvik-$version-setup.exe" /S
for f in lorvik.exe lorvik-check.exe lorvik-gen.exe CTIMNE.txt uninstall.exe; do
  [ -f "$target/$f" ] || fail "not installed: $f"
done
[ -f "$menu/Lorvik.lnk" ] || fail "no Start-menu entry"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvik' /v DisplayVersion | grep -q "$version" ||
  fail "no uninstall entry in the user's registry"
# The publisher in the list of installed programs is the maker the About box
# names ("Copyright © YEAR NAME"), not the settings store's company key.
maker=$(sed -n 's/.*kCopyrightText = "Copyright © [0-9]* \(.*\)"_w1250;.*/\1/p' "$(dirname "$0")/../../ui/dialog/DialogTexts.h")
[ -n "$maker" ] || fail "no maker's name in ui/dialog/DialogTexts.h"
publisher=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvik' /v Publisher |
  tr -d '\r' | sed -n 's/^ *Publisher *REG_SZ *//p')
[ "$publisher" = "$maker" ] || fail "the publisher is \"$publisher\", the About box names \"$maker\""

# The installed program checks a file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" --output "$work/12345678.01A" --records 10
status=0
wine "$target/lorvik.exe" "Z:${work//\//\\}\\12345678.01A" "Z:${work//\//\\}\\out.txt" || status=$?
[ "$status" = 0 ] || fail "installed lorvik.exe ended with $status"
grep -q "12345678.01A" "$work/out.txt" || fail "no protocol from the installed lorvik.exe"

# The uninstaller copies itself away and returns; wait for it to finish.
wine "$target/uninstall.exe" /S
for _ in $(seq 60); do
  [ -e "$target" ] || [ -e "$menu" ] || break
  sleep 1
done
[ ! -e "$target" ] || fail "the program folder stays after uninstalling: $(ls "$target")"
[ ! -e "$menu" ] || fail "the Start-menu entry stays after uninstalling"
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvik' >/dev/null 2>&1; then
  fail "the uninstall entry stays"
fi

# The zip: the same programs and the README.
listing=$(unzip -Z1 "$build/lorvik-$version-windows-x64.zip")
for f in lorvik.exe lorvik-check.exe lorvik-gen.exe CTIMNE.txt; do
  grep -qx "Lorvik-$version/$f" <<<"$listing" || fail "not in the zip: $f"
done
echo "installer_test: installed, checked a file, uninstalled; the zip holds the programs"
