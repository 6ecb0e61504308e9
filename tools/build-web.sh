#!/usr/bin/env bash
# Builds Lorvik for the web: the core compiled to WebAssembly by Emscripten
# (its SSE2 kernels as WebAssembly SIMD), into
#   build-web/site/  the page: index.html and page-texts.js with the page's
#                    texts filled in, page.css and every script of web/site/
#                    (the page's and its workers'), the engine lorvik-web.js
#                    and lorvik-web.wasm, and as an app lorvik.webmanifest,
#                    icons/ and service-worker.js, which is given the list of
#                    the others; any static web server can serve the folder
#                    (docs/web.md)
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
# index.html with its texts filled in, and page-texts.js, are the build's;
# every script of web/site/ but the service worker goes in as it is.
cp build-web/cmake/web/site/index.html build-web/cmake/web/site/page-texts.js build-web/site/
cp web/site/*.css build-web/site/
for script in web/site/*.js; do
  [ "$script" = web/site/service-worker.js ] || cp "$script" build-web/site/
done
cp build-web/cmake/web/lorvik-web.js build-web/cmake/web/lorvik-web.wasm build-web/site/
# The app: its manifest (texts filled in by the build) and icons.
cp build-web/cmake/web/site/lorvik.webmanifest build-web/site/
mkdir -p build-web/site/icons
cp res/lorvik.svg res/icons/lorvik-256.png res/icons/lorvik-128.png res/icons/lorvik-48.png build-web/site/icons/
# Last, the service worker that keeps the site for use without a network:
# it is given the list of every file in the folder now, and is named by a
# digest of them, so that a new site replaces the old and no file is left
# out of what is kept.
mapfile -t site_files < <(cd build-web/site && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd build-web/site && printf '%s\0' "${site_files[@]}" | xargs -0 sha256sum | sha256sum | cut -c1-16)
listed=$(printf "'%s', " "${site_files[@]}")
sed -e "s/@SITE_VERSION@/$version/" -e "s#/\* @SITE_FILES@ \*/#${listed%, }#" web/site/service-worker.js \
  > build-web/site/service-worker.js
if grep -q '@SITE_' build-web/site/service-worker.js; then
  echo "build-web: web/site/service-worker.js has lost a place the build fills in (@SITE_...@)" >&2
  exit 1
fi
cp web/node/lorvik-node.mjs build-web/cmake/web/lorvik-node-core.js build-web/cmake/web/lorvik-node-core.wasm \
  build-web/node/
echo "build-web/site/ and build-web/node/lorvik-node.mjs are ready"
