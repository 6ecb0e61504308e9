#!/usr/bin/env bash
# Builds Lorvik for 64-bit Windows with mingw-w64 into build-windows/:
# lorvik.exe, lorvik-check.exe, lorvik-gen.exe (each one static .exe) and the
# tests, then the zip lorvik-VERSION-windows-x64.zip (the programs and a
# short README in Czech) and the installer lorvik-VERSION-setup.exe (NSIS).
# The tests run under Wine: ctest --test-dir build-windows (tools/run-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${LORVIK_SKIP_INSTALL:-}" != "1" ] && ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  bash tools/install-deps.sh
fi
jobs=${LORVIK_JOBS:-$(nproc)}

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DLORVIK_WERROR=ON -DLORVIK_BUILD_UI=OFF "$@"
cmake --build build-windows -j "$jobs"

# The package: the three programs, stripped, and the README with Windows line
# ends and a byte-order mark, so that Notepad shows its Czech letters.
version=$(sed -n 's/^project(lorvik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=build-windows/package/Lorvik-$version
rm -rf build-windows/package
mkdir -p "$stage"
for program in ui/lorvik cli/lorvik-check tools/lorvik-gen; do
  x86_64-w64-mingw32-strip -o "$stage/$(basename $program).exe" "build-windows/$program.exe"
done
{ printf '\xef\xbb\xbf'; sed "s/{version}/$version/g" packaging/windows/CTIMNE.txt.in | sed 's/$/\r/'; } >"$stage/CTIMNE.txt"
(cd build-windows/package && rm -f "../lorvik-$version-windows-x64.zip" && zip -q -r -X "../lorvik-$version-windows-x64.zip" "Lorvik-$version")
makensis -V2 -DVERSION="$version" -DSOURCE="$PWD/$stage" -DOUTFILE="$PWD/build-windows/lorvik-$version-setup.exe" \
  packaging/windows/lorvik.nsi
echo "build-windows/lorvik-$version-windows-x64.zip"
echo "build-windows/lorvik-$version-setup.exe"
