#!/usr/bin/env bash
# Builds Lorvik for the web: the core compiled to WebAssembly by Emscripten
# (its SSE2 kernels as WebAssembly SIMD), into
#   build-web/site/  the page: index.html, page.css, page.js, page-texts.js, check-worker.js,
#                    lorvik-web.js and lorvik-web.wasm, and as an app lorvik.webmanifest,
#                    icons/ and service-worker.js; any static web server
#                    can serve the folder (docs/web.md)
#   build-web/node/  lorvik-node.mjs: node build-web/node/lorvik-node.mjs
#                    INPUT OUTPUT [--today YYYY-MM-DD] does what lorvik
#                    INPUT OUTPUT does
# Installs the packages it needs first unless LORVIK_SKIP_INSTALL=1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${LORVIK_SKIP_INSTALL:-}" != "1" ]; then bash tools/install-deps.sh; fi

# Debian's Emscripten runs its tools with node; where node is not Debian's
# own, they find their modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Emscripten keeps its cache of built system libraries in a folder of its
# own; Debian's is read-only to a user, so a user's build keeps one here.
if [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="$PWD/build-web/em-cache"
  mkdir -p "$EM_CACHE"
fi

jobs=${LORVIK_JOBS:-$(nproc)}
emcmake cmake -S . -B build-web/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVIK_SCALAR=OFF \
  -DCMAKE_CXX_FLAGS="-msimd128 -msse2" \
  -DLORVIK_BUILD_UI=OFF -DLORVIK_BUILD_TESTS=OFF -DLORVIK_WERROR=ON >/dev/null
cmake --build build-web/cmake -j "$jobs" --target lorvik-web lorvik-page-site lorvik-node-core

rm -rf build-web/site build-web/node
mkdir -p build-web/site build-web/node
# index.html with its texts filled in, and page-texts.js, are the build's.
cp build-web/cmake/web/site/index.html build-web/cmake/web/site/page-texts.js build-web/site/
cp web/site/page.css web/site/page.js web/site/check-worker.js web/site/read-ahead-worker.js web/site/stream-ring.js \
  build-web/site/
cp build-web/cmake/web/lorvik-web.js build-web/cmake/web/lorvik-web.wasm build-web/site/
# The app: its manifest (texts filled in by the build), icons, and the
# service worker that keeps the site for use without a network, named by a
# digest of the site's other files so that a new site replaces the old.
cp build-web/cmake/web/site/lorvik.webmanifest build-web/site/
mkdir -p build-web/site/icons
cp res/lorvik.svg res/icons/lorvik-256.png res/icons/lorvik-128.png res/icons/lorvik-48.png build-web/site/icons/
version=$(cd build-web/site && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)
sed "s/@SITE_VERSION@/$version/" web/site/service-worker.js > build-web/site/service-worker.js
cp web/node/lorvik-node.mjs build-web/cmake/web/lorvik-node-core.js build-web/cmake/web/lorvik-node-core.wasm \
  build-web/node/
echo "build-web/site/ and build-web/node/lorvik-node.mjs are ready"
