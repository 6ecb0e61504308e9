#!/usr/bin/env bash
# The benchmark of Lorvik, in one run:
#   - valid data files of about 100 MB and 1 GB made by lorvik-gen,
#   - hyperfine: `cp INPUT COPY` against `lorvik INPUT OUTPUT` on each (warm
#     page cache, several runs): the file as made today, the same records in
#     a file made 20 days ago (the check's notices of an old file of last
#     month), and today's file in three volumes against `cp` of the three,
#   - the engine alone in memory (Google Benchmark, lorvik-bench-engine),
#   - lorvik-check over a folder of 1000 small files, --jobs = the core count,
#   - peak resident memory of `lorvik INPUT OUTPUT` (/usr/bin/time -v),
#   - the page's engine (WebAssembly, tools/build-web.sh) checking the 100 MB
#     file in headless Chromium: its seconds and peak WebAssembly memory,
#   - lorvik.exe INPUT OUTPUT of the Windows build (mingw-w64) under Wine
#     beside the native lorvik on the same files, and Wine's own start,
# and one table of the results.
#
# usage: bench/run.sh [WORKDIR]
#   WORKDIR  where the files, the copies and the check's temporary files go
#            (default: $TMPDIR/lorvik-bench, or /tmp/lorvik-bench); it needs
#            about 3.5 GB free.
# Environment:
#   LORVIK_BENCH_BUILD  build folder (default: build-bench in the source tree);
#                       configured in Release with the benchmark switched on
#   LORVIK_BENCH_RUNS   hyperfine runs per command (default 10)
#   LORVIK_BENCH_SIZES  file sizes in MB (default "100 1000")
#   LORVIK_BENCH_PARTS  which parts to run: "native web windows" (default), or
#                       some of them; without "native" only the generator and
#                       lorvik are built natively
#   LORVIK_BENCH_WINDOWS_BUILD  the Windows build folder (default:
#                       build-bench-windows in the source tree)
#   LORVIK_BENCH_WEB_RUNS  checks of the page's engine (default 5)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${LORVIK_BENCH_BUILD:-$src/build-bench}
runs=${LORVIK_BENCH_RUNS:-10}
sizes=${LORVIK_BENCH_SIZES:-100 1000}
work=${1:-${TMPDIR:-/tmp}/lorvik-bench}
cores=$(nproc)
today=$(date +%F)
small_files=1000
small_records=200
parts=${LORVIK_BENCH_PARTS:-native web windows}
has_part() { [[ " $parts " == *" $1 "* ]]; }

for tool in hyperfine /usr/bin/time cmake awk; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is missing (apt-get install hyperfine time cmake)" >&2; exit 1; }
done

echo "== building in $build (Release)" >&2
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVIK_BUILD_BENCH=ON >/dev/null
if has_part native; then
  cmake --build "$build" -j "$cores" --target lorvik lorvik-gen lorvik-check lorvik-bench-engine >/dev/null
else
  cmake --build "$build" -j "$cores" --target lorvik lorvik-gen lorvik-check >/dev/null
fi
lorvik=$build/ui/lorvik
gen=$build/tools/lorvik-gen
check=$build/cli/lorvik-check
engine=$build/bench/lorvik-bench-engine

mkdir -p "$work"
work=$(cd "$work" && pwd)
# The copy and the check's temporary file go to the same file system.
export TMPDIR=$work
results=$work/results
rm -rf "$results"
mkdir -p "$results"

# Records for a file of about N MB, from the size of a sample.
sample=$work/sample/12345678.01A
mkdir -p "$work/sample"
rm -f "$sample"
"$gen" --today "$today" --records 100000 --output "$sample"
bytes_per_record=$(awk -v s="$(stat -c %s "$sample")" 'BEGIN { printf "%.3f", s / 100000 }')
rm -rf "$work/sample"

# A trailer states at most 9,999,999 records of each type, and the generator
# keeps the whole file within that: a "1 GB" file has at most that many.
records_for() { awk -v mb="$1" -v b="$bytes_per_record" 'BEGIN { n = int(mb * 1e6 / b); if (n > 9999999) n = 9999999; print n }'; }

# A file is generated again only when its records, its day or its volumes
# changed.
make_file() {  # DIR RECORDS SEED [DAY [VOLUMES]] -> DIR/12345678.01A (B, C, ...)
  local dir=$1 records=$2 seed=$3 day=${4:-$today} volumes=${5:-1}
  local stamp="$records $day $seed $volumes"
  if [ ! -f "$dir/12345678.01A" ] || [ "$(cat "$dir/stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    local split=()
    [ "$volumes" -gt 1 ] && split=(--volumes "$volumes")
    "$gen" --today "$day" --records "$records" --seed "$seed" "${split[@]}" --output "$dir/12345678.01A"
    echo "$stamp" >"$dir/stamp"
  fi
}
# The day the file with the notices was made: 20 days ago, in the month before.
notice_day=$(date -d "$today -20 days" +%F)

# A file that the check does not pass would measure the error path.
must_pass() {
  if ! "$check" --today "$today" "$@" >/dev/null; then
    echo "bench/run.sh: the generated data does not pass the check: $*" >&2
    exit 1
  fi
}

rows=()  # name|bytes|median s|CPU s|records|ratio|peak RSS KiB

# Median wall time and mean CPU time (user + system) of one command.
hf_median() { awk -F, -v n="$2" '$1 == n { print $4 }' "$1"; }
hf_cpu() { awk -F, -v n="$2" '$1 == n { print $5 + $6 }' "$1"; }

# One comparison with cp in hyperfine: NAME LABEL RECORDS VOLUME... (the
# volumes of one data file, the first one checked).
compare_with_cp() {
  local name=$1 label=$2 records=$3
  shift 3
  local volumes=("$@") copies=$work/copies output=$work/protocol.txt
  local size
  size=$(cat "${volumes[@]}" | wc -c)
  mkdir -p "$copies"
  hyperfine -N --style basic --warmup 2 --runs "$runs" \
    --export-csv "$results/hf-$name.csv" \
    --prepare "find $copies -mindepth 1 -delete" -n "cp" "cp ${volumes[*]} $copies/" \
    --prepare "rm -f $output" -n "lorvik" "$lorvik ${volumes[0]} $output" >&2
  find "$copies" -mindepth 1 -delete
  rm -f "$output"

  /usr/bin/time -v "$lorvik" "${volumes[0]}" "$output" 2>"$results/time-$name.txt" || true
  rm -f "$output"
  local rss cp_s lv_s ratio
  rss=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$results/time-$name.txt")
  cp_s=$(hf_median "$results/hf-$name.csv" cp)
  lv_s=$(hf_median "$results/hf-$name.csv" lorvik)
  ratio=$(awk -v a="$lv_s" -v b="$cp_s" 'BEGIN { printf "%.2f", a / b }')
  rows+=("cp, $label|$size|$cp_s|$(hf_cpu "$results/hf-$name.csv" cp)|-|-|-")
  rows+=("lorvik IN OUT, $label|$size|$lv_s|$(hf_cpu "$results/hf-$name.csv" lorvik)|$records|$ratio|$rss")
}

if has_part native; then
for mb in $sizes; do
  records=$(records_for "$mb")
  echo "== ${mb} MB: $records records" >&2
  dir=$work/file-${mb}mb
  make_file "$dir" "$records" 1
  must_pass "$dir/12345678.01A"
  label=$(awk -v s="$(stat -c %s "$dir/12345678.01A")" 'BEGIN { printf "%.0f MB", s / 1e6 }')
  compare_with_cp "$mb" "$label" "$records" "$dir/12345678.01A"

  old=$work/file-${mb}mb-notices
  make_file "$old" "$records" 1 "$notice_day"
  must_pass "$old/12345678.01A"
  compare_with_cp "$mb-notices" "$label, notices" "$records" "$old/12345678.01A"

  three=$work/file-${mb}mb-volumes
  make_file "$three" "$records" 1 "$today" 3
  must_pass "$three/12345678.01A"
  compare_with_cp "$mb-volumes" "$label in 3 volumes" "$records" "$three"/12345678.01[ABC]
done

echo "== engine in memory" >&2
engine_records=$(records_for 100)
"$engine" --records "$engine_records" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$results/engine.csv" 2>"$results/engine.err" || { cat "$results/engine.err" >&2; exit 1; }
# Columns: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,
# items_per_second,label,error_occurred,error_message,file_bytes. The rates
# come from the CPU time.
engine_row=$(awk -F, '$1 ~ /_median"?$/ { print $11 "|" $3 / 1000 "|" $4 / 1000 }' "$results/engine.csv")
IFS='|' read -r engine_size engine_wall engine_cpu <<<"$engine_row"
rows+=("engine in memory, one core (CPU time)|$engine_size|$engine_wall|$engine_cpu|$engine_records|-|-")

echo "== lorvik-check over $small_files files of $small_records records, --jobs $cores" >&2
smalldir=$work/small
if [ "$(cat "$smalldir/stamp" 2>/dev/null)" != "$small_files $small_records $today" ]; then
  rm -rf "$smalldir"
  mkdir -p "$smalldir"
  for i in $(seq 1 "$small_files"); do
    "$gen" --today "$today" --records "$small_records" --seed "$i" --output "$smalldir/$(printf '%08d' "$i").01A"
  done
  echo "$small_files $small_records $today" >"$smalldir/stamp"
fi
small_list=("$smalldir"/*.01A)
must_pass --jobs "$cores" "${small_list[@]}"
small_size=$(cat "${small_list[@]}" | wc -c)
hyperfine --style basic --warmup 2 --runs "$runs" --export-csv "$results/hf-small.csv" \
  -n "lorvik-check" "$check --jobs $cores $smalldir/*.01A" >&2
rows+=("lorvik-check $small_files files, --jobs $cores|$small_size|$(hf_median "$results/hf-small.csv" lorvik-check)|$(hf_cpu "$results/hf-small.csv" lorvik-check)|$((small_files * small_records))|-|-")
fi

if has_part web; then
  echo "== the page's engine in headless Chromium, file of 100 MB" >&2
  LORVIK_SKIP_INSTALL=1 bash "$src/tools/build-web.sh" >&2
  dir=$work/file-100mb
  records=$(records_for 100)
  make_file "$dir" "$records" 1
  must_pass "$dir/12345678.01A"
  # bytes|median s|peak WebAssembly memory in bytes|result,faults
  web_line=$(/usr/bin/python3 "$src/bench/web_bench.py" "$dir/12345678.01A" "$today" "${LORVIK_BENCH_WEB_RUNS:-5}")
  IFS='|' read -r web_size web_s web_memory web_result <<<"$web_line"
  [ "$web_result" = "0,0" ] || { echo "bench/run.sh: the page's check gave $web_result" >&2; exit 1; }
  rows+=("page engine, Chromium (wasm memory)|$web_size|$web_s|-|$records|-|$((web_memory / 1024))")
fi

if has_part windows; then
  echo "== lorvik.exe under Wine beside lorvik" >&2
  winbuild=${LORVIK_BENCH_WINDOWS_BUILD:-$src/build-bench-windows}
  cmake -S "$src" -B "$winbuild" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DLORVIK_BUILD_UI=OFF -DLORVIK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$winbuild" -j "$cores" --target lorvik >/dev/null
  # A prefix of the benchmark's own, its server kept running between the
  # runs, so that the times are of the program and not of Wine's start-up.
  export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all
  wineserver -k 2>/dev/null || true  # one kept running by an earlier run
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
  wineserver -p 600
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  # Wine's drive Z: is the Unix root; Windows takes / for \ in a path, and
  # hyperfine's command line keeps it as it is.
  winpath() { echo "Z:$1"; }
  exe=$(winpath "$winbuild/ui/lorvik.exe")
  for mb in $sizes; do
    records=$(records_for "$mb")
    dir=$work/file-${mb}mb
    make_file "$dir" "$records" 1
    must_pass "$dir/12345678.01A"
    label=$(awk -v s="$(stat -c %s "$dir/12345678.01A")" 'BEGIN { printf "%.0f MB", s / 1e6 }')
    size=$(stat -c %s "$dir/12345678.01A")
    output=$work/protocol.txt copies=$work/copies
    mkdir -p "$copies"
    hyperfine -N --style basic --warmup 2 --runs "$runs" --export-csv "$results/hf-wine-$mb.csv" \
      --prepare "find $copies -mindepth 1 -delete" -n "cp" "cp $dir/12345678.01A $copies/" \
      --prepare "rm -f $output" -n "lorvik" "$lorvik $dir/12345678.01A $output" \
      --prepare "rm -f $output" -n "wine-lorvik" "wine $exe $(winpath "$dir/12345678.01A") $(winpath "$output")" \
      --prepare "true" -n "wine-start" "wine cmd /c exit" >&2
    find "$copies" -mindepth 1 -delete
    rm -f "$output"
    wine "$exe" "$(winpath "$dir/12345678.01A")" "$(winpath "$output")" </dev/null >/dev/null 2>&1 ||
      { echo "bench/run.sh: lorvik.exe did not pass the data" >&2; exit 1; }
    rm -f "$output"
    hf_row() {  # NAME IN THE CSV, LABEL, RECORDS
      local wall ratio
      wall=$(hf_median "$results/hf-wine-$mb.csv" "$1")
      ratio=$(awk -v a="$wall" -v b="$(hf_median "$results/hf-wine-$mb.csv" cp)" 'BEGIN { printf "%.2f", a / b }')
      rows+=("$2|$size|$wall|$(hf_cpu "$results/hf-wine-$mb.csv" "$1")|$3|$ratio|-")
    }
    hf_row cp "cp, $label (beside Wine)" -
    hf_row lorvik "lorvik IN OUT, $label (beside Wine)" "$records"
    hf_row wine-lorvik "lorvik.exe IN OUT, Wine, $label" "$records"
    size=0 hf_row wine-start "Wine's start (wine cmd /c exit)" -
  done
  wineserver -k || true
fi

# The table. Wall times are medians of the runs; CPU is user + system time of
# all threads; MB are 10^6 bytes; the engine's MB/s and records/s come from
# its CPU time, the others' from the wall time.
{
  echo "Lorvik benchmark, $(date '+%Y-%m-%d %H:%M'), $cores cores ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo))"
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  printf '| %-38s | %8s | %8s | %8s | %7s | %11s | %11s | %12s |\n' \
    "what" "data MB" "wall s" "CPU s" "MB/s" "ratio to cp" "records/s" "peak RSS MiB"
  printf '|%s|%s|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..40})" "----------" "----------" "----------" \
    "---------" "-------------" "-------------" "--------------"
  for row in "${rows[@]}"; do
    IFS='|' read -r name size wall cpu records ratio rss <<<"$row"
    awk -v name="$name" -v size="$size" -v wall="$wall" -v cpu="$cpu" -v records="$records" -v ratio="$ratio" \
        -v rss="$rss" 'BEGIN {
      secs = (name ~ /^engine/) ? cpu : wall
      rps = (records == "-") ? "-" : sprintf("%.0f", records / secs)
      mib = (rss == "-") ? "-" : sprintf("%.1f", rss / 1024)
      cpus = (cpu == "-") ? "-" : sprintf("%.3f", cpu)
      mb = (size == 0) ? "-" : sprintf("%.1f", size / 1e6)
      mbps = (size == 0) ? "-" : sprintf("%.0f", size / 1e6 / secs)
      printf "| %-38s | %8s | %8.3f | %8s | %7s | %11s | %11s | %12s |\n", name, mb, wall, cpus, mbps, ratio, rps, mib
    }'
  done
} | tee "$results/table.md"
