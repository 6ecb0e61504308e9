#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14, AddressSanitizer and
# UndefinedBehaviorSanitizer, writes the seed corpus from the generator and
# runs each target for a while with the dictionary of tags and special values.
#
#   tools/fuzz.sh                   every target for 60 s, one after the other
#   tools/fuzz.sh --time 300        every target for 300 s
#   tools/fuzz.sh --long            every target for 30 min, all at once under nice
#   tools/fuzz.sh --parallel        all at once under nice, for the given time
#   tools/fuzz.sh fuzz_volumes      only the targets named
#
# The working corpus of each target grows in BUILD/corpus/TARGET and is kept
# from run to run; inputs that crash or hang land in BUILD/artifacts/TARGET/.
# The saved crash inputs under tests/fuzz/regressions/ are replayed first. A
# crash ends the script with status 1; copy the input into
# tests/fuzz/regressions/TARGET/ so that the normal test suite replays it.
#
# Environment: LORVIK_FUZZ_BUILD (build folder, default build-fuzz),
# CXX (default clang++-14).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
parallel=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --long) seconds=1800; parallel=1; shift ;;
    --parallel) parallel=1; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    fuzz_check|fuzz_volumes) targets+=("$1"); shift ;;
    *) echo "fuzz.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_check fuzz_volumes)

build="${LORVIK_FUZZ_BUILD:-build-fuzz}"
cxx="${CXX:-clang++-14}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DLORVIK_FUZZ=ON -DLORVIK_SANITIZE=address,undefined -DLORVIK_BUILD_UI=OFF -DLORVIK_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" "${targets[@]}" fuzz_seeds

seeds="$build/seeds"
rm -rf "$seeds"
"$build/tests/fuzz/fuzz_seeds" "$seeds/fuzz_check" "$seeds/fuzz_volumes"

status=0
pids=()
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"

  # Every saved crash input must pass before new inputs are looked for.
  regressions="tests/fuzz/regressions/$target"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$binary" -runs=0 "$regressions"/* >"$build/$target-regressions.log" 2>&1 || {
      echo "fuzz.sh: $target fails on a saved input, see $build/$target-regressions.log" >&2
      status=1
      continue
    }
  fi

  # An input is a hang after 60 s: every input runs in milliseconds, but on a
  # busy machine the sanitizer's allocator has stalled a run for 14 s.
  args=(-max_total_time="$seconds" -dict=tests/fuzz/lorvik.dict -max_len=4096 -timeout=60
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds/$target")
  log="$build/$target.log"
  echo "fuzz.sh: $target for $seconds s, log $log"
  if [ "$parallel" = 1 ]; then
    nice -n 10 "$binary" "${args[@]}" >"$log" 2>&1 &
    pids+=($!)
  else
    "$binary" "${args[@]}" >"$log" 2>&1 || status=1
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for target in "${targets[@]}"; do
  log="$build/$target.log"
  [ -f "$log" ] || continue
  echo "== $target"
  grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs|^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
  if grep -qE 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|SUMMARY: |^fuzz_(check|volumes): ' "$log"; then
    echo "fuzz.sh: $target found a fault:" >&2
    grep -E 'ERROR:|SUMMARY:|^fuzz_(check|volumes): |Test unit written to' "$log" >&2 || true
    status=1
  fi
done
exit "$status"
