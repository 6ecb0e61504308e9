#!/usr/bin/env bash
# Builds Lorvik for 64-bit Windows with mingw-w64 into build-windows/:
# lorvik.exe, lorvik-check.exe, lorvik-gen.exe and the tests (run under Wine
# with: ctest --test-dir build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${LORVIK_SKIP_INSTALL:-}" != "1" ] && ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  bash tools/install-deps.sh
fi
jobs=${LORVIK_JOBS:-$(nproc)}

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DLORVIK_WERROR=ON -DLORVIK_BUILD_UI=OFF "$@"
cmake --build build-windows -j "$jobs"
