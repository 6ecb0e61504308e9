#!/usr/bin/env bash
# Lists every C++ file of the program (the core, the front ends, the tools
# and the benchmarks) that clang-format (with .clang-format) would change, and
# exits 1 if there is one. `tools/check-format.sh --fix` formats them in place
# instead. The tests are left to their authors: their case tables are laid
# out by hand, a row a case. It also runs tools/check-prose.sh over the texts
# users read (manual pages, READMEs, docs/), which no formatter mends.
set -euo pipefail
cd "$(dirname "$0")/.."

format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format is not installed" >&2
  exit 1
fi

mapfile -t files < <(git ls-files -- '*.h' '*.cpp' '*.h.in' ':!tests/')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi

status=0
for file in "${files[@]}"; do
  if ! "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "check-format: $file differs from the house style (tools/check-format.sh --fix)"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "format: every file follows .clang-format"
bash tools/check-prose.sh || status=1
exit "$status"
