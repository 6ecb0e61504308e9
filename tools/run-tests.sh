#!/usr/bin/env bash
# Installs the build dependencies, builds Lorvik and runs every test: once in
# a normal build, once built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${LORVIK_SKIP_INSTALL:-}" != "1" ]; then bash tools/install-deps.sh; fi

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVIK_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The Debian package from CPack, checked with lintian and appstreamcli.
bash tools/check-package.sh build

# A short fuzz run: a minute for each target, over the seed corpus from the
# generator and the saved crash inputs (tools/fuzz.sh --long runs 30 minutes).
bash tools/fuzz.sh --time 60

# The sanitizer build covers the engine, the rules, the input assembly and the
# command-line programs; the Qt dialog's tests run in the normal build. Its
# warnings are not errors: GCC's sanitizer instrumentation gives false
# "maybe uninitialized" warnings inside the standard library; the normal build
# above holds the code to no warnings.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLORVIK_SANITIZE=address,undefined \
  -DLORVIK_BUILD_UI=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
