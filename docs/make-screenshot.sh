#!/usr/bin/env bash
# Takes docs/lorvik-dialog.png: the main dialog after the check of a generated
# valid data file, and docs/lorvik-question.png: the question for the next
# volume over the dialog, Ano the default button; in a real X server (Xvfb) with a window manager (openbox)
# drawing the window's frame. Needs xvfb, xauth and openbox.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
cmake --build "$build" --target lorvik_ui_screenshot lorvik-gen

# A folder of a fixed name, so that the picture shows the same path each time.
work=/tmp/lorvik-ukazka
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$build"/tools/lorvik-gen --records 25 --seed 3 --output "$work/12345678.01A"

xvfb-run --auto-servernum --server-args="-screen 0 800x600x24 -dpi 96" \
  bash -c "openbox & sleep 1; '$build/tests/ui/lorvik_ui_screenshot' '$work/12345678.01A' docs/lorvik-dialog.png"

# The first of two volumes: its data goes on in the next one, which the
# check asks for.
mkdir -p "$work/vol"
"$build"/tools/lorvik-gen --records 25 --seed 3 --volumes 2 --output "$work/vol/12345678.01A"
xvfb-run --auto-servernum --server-args="-screen 0 800x600x24 -dpi 96" \
  bash -c "openbox & sleep 1; '$build/tests/ui/lorvik_ui_screenshot' --question '$work/vol/12345678.01A' docs/lorvik-question.png"
