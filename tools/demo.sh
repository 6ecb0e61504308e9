#!/usr/bin/env bash
# The main job, end to end: installs the build dependencies, builds Lorvik,
# generates a valid sample data file (dated today) and a faulty one, checks
# both with the unattended check (lorvik INPUT OUTPUT) and shows the two
# protocols converted to UTF-8.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${LORVIK_SKIP_INSTALL:-}" != "1" ]; then bash tools/install-deps.sh; fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target lorvik lorvik-gen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/valid" "$work/faulty"

build/tools/lorvik-gen --records 12 --seed 7 --output "$work/valid/12345678.01A"
build/tools/lorvik-gen --records 12 --seed 7 --faulty --output "$work/faulty/12345678.02A"

for kind in valid faulty; do
  input=$(ls "$work/$kind"/*A)
  echo "=== lorvik $input $work/$kind.txt"
  status=0
  build/ui/lorvik "$input" "$work/$kind.txt" </dev/null || status=$?
  echo "=== exit status $status; protocol:"
  iconv -f WINDOWS-1250 -t UTF-8 "$work/$kind.txt" | tr -d '\r'
  echo
done
