#!/usr/bin/env bash
# Installs the build dependencies, builds Lorvik and runs every test: the
# layer and format checks; a normal build; the built lorvik at every kernel
# level against the reference check; the web build against it (Node
# entry and page in headless Chromium); the Windows build under Wine; a short fuzz run; the fast-path
# tests with the scalar kernels; the joining's tests with ThreadSanitizer;
# everything but the dialog with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${LORVIK_SKIP_INSTALL:-}" != "1" ]; then bash tools/install-deps.sh; fi

jobs=$(nproc)

# Includes go down the layers only; the code follows the house style.
bash tools/check-layers.sh
bash tools/check-format.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVIK_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The program as users run it, lorvik INPUT OUTPUT, over some 600 generated,
# damaged and saved files at every kernel level this processor has, with
# address randomisation on and every other file behind guard pages: each run
# must end normally with the rule-by-rule check's protocol.
/usr/bin/python3 tests/release/release_levels.py build --jobs "$jobs"

# The Debian package from CPack, checked with lintian and appstreamcli.
bash tools/check-package.sh build

# The web build: the Node entry against the native lorvik INPUT OUTPUT over
# golden, generated, damaged and failing inputs, the page's reading thread
# and its ring in Node, then the page in headless Chromium (tests/web/), with
# Debian's python3, which has python3-selenium.
LORVIK_SKIP_INSTALL=1 bash tools/build-web.sh
/usr/bin/python3 tests/web/node_vs_native.py build/ui/lorvik build/tools/lorvik-gen --cases 200 --jobs "$jobs"
node tests/web/stream_ring_test.mjs build-web/site
/usr/bin/python3 tests/web/page_test.py build/ui/lorvik build/tools/lorvik-gen

# The Windows build (mingw-w64) with its zip and installer, and under Wine:
# the core's tests and those of the Windows seams, lorvik.exe INPUT OUTPUT
# against the Linux lorvik byte for byte and exit code for exit code, and the
# installer installed and uninstalled silently. One Wine server serves them.
LORVIK_SKIP_INSTALL=1 bash tools/build-windows.sh
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all
# A new prefix is made once, before the tests, whose first program would
# otherwise wait for it past its time limit.
mkdir -p "$WINEPREFIX"
# A server of this prefix left running (by a test run by hand, say) would
# keep the wait below waiting: it is stopped first.
wineserver -k 2>/dev/null || true
wineboot --init >/dev/null 2>&1 || true
wineserver -w
wineserver -p 60
# Wine's own services start with the first program of a server and keep the
# output of whoever started them open: a program of ours would be waited for
# past its time limit. One program first, its output nowhere, starts them.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
ctest --test-dir build-windows --output-on-failure -j "$jobs" -LE dialog
/usr/bin/python3 tests/windows/compare_with_linux.py build/ui/lorvik build/tools/lorvik-gen \
  build-windows/ui/lorvik.exe --cases 80 --jobs "$jobs"
bash tests/windows/installer_test.sh build-windows build/tools/lorvik-gen
wineserver -k || true
# The dialog of lorvik.exe, driven by keys, on a display of its own and with
# a Wine server of its own: one test at a time, as the keys go to the window
# in front. Its printing goes to a CUPS server that the print test starts
# and stops itself (tests/windows/print_test.sh). The console test is here
# too: Wine makes a console's screen only on a display.
xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
  'wine cmd /c exit </dev/null >/dev/null 2>&1 || true; ctest --test-dir build-windows --output-on-failure -L dialog'
wineserver -k || true
unset WINEPREFIX WINEDEBUG

# A short fuzz run: a minute for each target, over the seed corpus from the
# generator and the saved crash inputs (tools/fuzz.sh --long runs 30 minutes).
bash tools/fuzz.sh --time 60

# The fast path's tests again with the scalar kernels in use, so that the
# code a processor without SSE2 (or the web build) runs is tested too.
cmake -S . -B build-scalar -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVIK_WERROR=ON -DLORVIK_SCALAR=ON \
  -DLORVIK_BUILD_UI=OFF
cmake --build build-scalar -j "$jobs" --target fastpath_tests
ctest --test-dir build-scalar --output-on-failure -j "$jobs" -L fastpath

# The check that goes along with the joining, under ThreadSanitizer.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVIK_SANITIZE=thread -DLORVIK_BUILD_UI=OFF
cmake --build build-tsan -j "$jobs" --target joining_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L joining

# The sanitizer build covers the engine, the rules, the input assembly and the
# command-line programs; the Qt dialog's tests run in the normal build. Its
# warnings are not errors: GCC's sanitizer instrumentation gives false
# "maybe uninitialized" warnings inside the standard library; the normal build
# above holds the code to no warnings.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLORVIK_SANITIZE=address,undefined \
  -DLORVIK_BUILD_UI=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
