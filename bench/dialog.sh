#!/usr/bin/env bash
# The dialog's check of a file of about 100 MB against lorvik INPUT OUTPUT
# of the same file, in pairs, in a private X server with a window manager
# (as tests/ui/run-in-x.sh runs the dialog's tests).
#
# usage: bench/dialog.sh [RUNS] [MB]   (defaults 15 and 100)
# Environment: LORVIK_BENCH_BUILD as for bench/run.sh.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${LORVIK_BENCH_BUILD:-$src/build-bench}
runs=${1:-15}
mb=${2:-100}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVIK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target lorvik lorvik-gen lorvik_ui_dialog_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/lorvik-dialog-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# About 100 bytes a record with its text and symbol lines.
"$build"/tools/lorvik-gen --records $((mb * 10000)) --output "$work/12345678.01A"
echo "$(du -m "$work/12345678.01A" | cut -f1) MB, $(nproc) cores" >&2
sh "$src"/tests/ui/run-in-x.sh env QT_QPA_PLATFORM=xcb \
  "$build"/tests/ui/lorvik_ui_dialog_bench "$build"/ui/lorvik "$work/12345678.01A" "$runs"
