#!/usr/bin/env bash
# Builds the Debian package from a build folder with CPack and checks it with
# lintian (no error, no warning) and its AppStream description with
# appstreamcli; a check whose tool is not installed is left out with a note.
#   bash tools/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB >/dev/null)
deb=$(ls "$out"/*.deb)
echo "check-package: built $(basename "$deb")"

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error,warning "$deb"
  echo "check-package: lintian found no error and no warning"
else
  echo "check-package: lintian is not installed; the package is not checked" >&2
fi

if command -v appstreamcli >/dev/null 2>&1; then
  mkdir "$out/root"
  dpkg-deb -x "$deb" "$out/root"
  appstreamcli validate --no-net "$out"/root/usr/share/metainfo/*.metainfo.xml
else
  echo "check-package: appstreamcli is not installed; the AppStream description is not checked" >&2
fi
