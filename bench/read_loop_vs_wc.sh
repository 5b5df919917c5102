#!/usr/bin/env bash
# Times the read loop (read, convert, discard) against `wc -l` on a 100 MB DOS report and prints
# both throughputs and their ratio; exits 1 when the loop reaches less than 0.3 of wc's speed.
#
#   bench/read_loop_vs_wc.sh [BUILD_DIR]     BUILD_DIR defaults to ./build; it must hold
#                                            bench/read_loop_bench (cmake --build ... --target read_loop_bench)
#   KESTOR_BENCH_REPORT=FILE  the report to use (default /tmp/kestor_bench_report.txt, made if missing)
#   RUNS=N                    timed runs of each command (default 20); the best run counts
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bin=$build/bench/read_loop_bench
if [[ ! -x $bin ]]; then
  echo "no $bin: cmake --build $build --target read_loop_bench" >&2
  exit 2
fi
file=${KESTOR_BENCH_REPORT:-/tmp/kestor_bench_report.txt}
megabytes=100
runs=${RUNS:-20}
target=0.3

if [[ ! -s $file ]] || (($(stat -c %s "$file") < megabytes * 1000 * 1000)); then
  echo "generating a ${megabytes} MB report in $file"
  "$bin" --generate "$file" "$megabytes"
fi
size=$(stat -c %s "$file")
# Both commands must read from the page cache, not the disk.
cat "$file" >/dev/null
echo "lines: wc -l $(wc -l <"$file"), read loop $("$bin" --run "$file")"

best_ns() {  # best wall time of $runs runs of the command, in nanoseconds
  local best=-1 start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    if ((best < 0 || end - start < best)); then best=$((end - start)); fi
  done
  echo "$best"
}

if command -v hyperfine >/dev/null; then
  csv=$(mktemp)
  trap 'rm -f "$csv"' EXIT
  hyperfine -N --warmup 3 --runs "$runs" --style basic --export-csv "$csv" \
    "wc -l $file" "$bin --run $file" >&2
  # Columns: command,mean,stddev,median,user,system,min,max (seconds).
  wc_ns=$(awk -F, 'NR == 2 { printf "%d", $7 * 1e9 }' "$csv")
  loop_ns=$(awk -F, 'NR == 3 { printf "%d", $7 * 1e9 }' "$csv")
  how="hyperfine, best of $runs"
else
  best_ns wc -l "$file" >/dev/null  # warm-up
  wc_ns=$(best_ns wc -l "$file")
  loop_ns=$(best_ns "$bin" --run "$file")
  how="date +%s%N, best of $runs"
fi

awk -v size="$size" -v wc="$wc_ns" -v loop="$loop_ns" -v target="$target" -v how="$how" 'BEGIN {
  printf "file:      %.1f MB (%s)\n", size / 1e6, how
  printf "wc -l:     %8.1f ms  %7.0f MB/s\n", wc / 1e6, size / wc * 1e3
  printf "read loop: %8.1f ms  %7.0f MB/s\n", loop / 1e6, size / loop * 1e3
  ratio = wc / loop
  met = (ratio >= target)
  printf "ratio:     %.2f of wc -l (target %.2f): %s\n", ratio, target, (met ? "met" : "NOT met")
  exit (met ? 0 : 1)
}'
