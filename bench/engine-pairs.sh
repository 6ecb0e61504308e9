#!/usr/bin/env bash
# The engine alone in turns, for ratios that hold on a machine whose speed
# drifts: A and B are run one after the other N times, and the median of the
# N ratios A/B is printed with their least and largest, beside the medians of
# A and B in GiB/s (the engine's CPU time, as Google Benchmark gives it).
#
# usage: bench/engine-pairs.sh N LEVEL_A BENCH_A LEVEL_B BENCH_B [RECORDS]
#   LEVEL    a kernel level for LORVIK_KERNELS: scalar, sse2, avx2 or avx512
#   BENCH    a lorvik-bench-engine (build-bench/bench/lorvik-bench-engine)
#   RECORDS  records of the file checked in memory (default 300000)
# Two builds at one level: engine-pairs.sh 15 avx2 new/... avx2 old/...
# Two levels of one build: engine-pairs.sh 15 avx512 b/... avx2 b/...
set -euo pipefail

if [ $# -lt 5 ]; then
  sed -n '7,12p' "$0" >&2
  exit 2
fi
pairs=$1 level_a=$2 bench_a=$3 level_b=$4 bench_b=$5 records=${6:-300000}

rate() {  # LEVEL BENCH -> GiB/s
  LORVIK_KERNELS=$1 "$2" --records "$records" --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["benchmarks"][0]["bytes_per_second"] / 2**30)'
}

a=() b=()
for _ in $(seq "$pairs"); do
  a+=("$(rate "$level_a" "$bench_a")")
  b+=("$(rate "$level_b" "$bench_b")")
done
python3 - "${a[*]}" "${b[*]}" <<'EOF'
import statistics
import sys
a = [float(x) for x in sys.argv[1].split()]
b = [float(x) for x in sys.argv[2].split()]
ratios = [x / y for x, y in zip(a, b)]
print(f"A/B median {statistics.median(ratios):.3f} (least {min(ratios):.3f}, largest {max(ratios):.3f}), "
      f"{len(ratios)} pairs; A {statistics.median(a):.2f} GiB/s, B {statistics.median(b):.2f} GiB/s")
EOF
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
