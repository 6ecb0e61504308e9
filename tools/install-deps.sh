#!/usr/bin/env bash
# Installs what building and testing Lorvik needs on Debian 12.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  # compiler and build
  g++ cmake ninja-build pkg-config make
  # tests
  googletest libgtest-dev libgmock-dev faketime
  # the desktop program and its tests
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
  fonts-liberation poppler-utils xvfb xauth desktop-file-utils
  # the dialog's tests in a real X server: window manager, real input, its readiness
  openbox xdotool x11-utils
  # the Debian package and its checks
  dpkg-dev file lintian appstream
  # lorvik-check
  libcli11-dev nlohmann-json3-dev
  # property tests and fuzzing
  librapidcheck-dev clang-14 libfuzzer-14-dev libclang-rt-14-dev
  # the house style
  clang-format
  # benchmarks
  libbenchmark-dev hyperfine time
  # the web build and its tests: Emscripten, Chromium driven by Selenium
  emscripten chromium chromium-driver python3-selenium
  # the Windows build (mingw-w64, GoogleTest from source), its tests under
  # Wine (64-bit), its zip and its installer
  g++-mingw-w64-x86-64-posix googletest wine wine64 nsis zip unzip
  # the Windows dialog's printing under Wine: a CUPS server of the test's own
  # with a queue that writes PDF files (cups-pdf); Wine finds CUPS printers
  # through libcups, which it loads when it starts, and prints with its own
  # PostScript driver
  cups cups-daemon cups-client printer-driver-cups-pdf libcups2
)

$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null

# The page's tests run axe-core, the accessibility audit, in the page: from
# npm, at the version tests/web/package-lock.json pins. Debian's npm goes
# with Debian's nodejs (which emscripten brings); a nodejs that carries an
# npm of its own (and so refuses Debian's) keeps that one.
if ! command -v npm >/dev/null; then
  $SUDO apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
(cd "$(dirname "$0")/../tests/web" && npm ci --no-audit --no-fund --loglevel=error)
