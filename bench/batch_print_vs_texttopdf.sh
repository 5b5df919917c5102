#!/usr/bin/env bash
# batch_print_vs_texttopdf.sh: times kestor's batch print, from process start to the job accepted
# by a private CUPS scheduler, against CUPS's own texttopdf turning the same report (UTF-8, an A4
# PPD, the same characters per inch and lines per inch) into an A4 PDF with an embedded font.
# Prints hyperfine's figures, the ratio of the best times for each case, and the peak memory of
# a 2,000-page report and of a single line of 50 MB against a one-line one.
#
#   bench/batch_print_vs_texttopdf.sh [BUILD_DIR]   BUILD_DIR defaults to ./build (kestor and
#                                                   capture_printer built there)
#   ROUNDS=N   hyperfine rounds, the two commands alternating (default 5, 3 runs each)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
# shellcheck source=/dev/null
source "$root/bench/bench-sandbox.sh"
kestor=$build/kestor
texttopdf=/usr/lib/cups/filter/texttopdf
rounds=${ROUNDS:-5}
bench_require "$kestor" "$build/capture_printer" "$texttopdf" "$(command -v hyperfine)" /usr/bin/time

work=$(mktemp -d /tmp/kestor-bench-XXXXXX)
bench_start_sandbox
mkdir "$work/run"

for pages in 0 200 2000; do "$root/bench/make-ledger.sh" "$pages" "$work/ledger$pages.txt"; done
export CHARSET=utf-8 PPD=$root/bench/a4.ppd

# kestor deletes the report it printed, so every run gets a fresh copy (not timed).
kestor_cmd() { echo "cd $work/run && env -u DISPLAY -u WAYLAND_DISPLAY $kestor R.TXT $1 $2"; }
texttopdf_cmd() { echo "$texttopdf 1 bench bench 1 '$2' $work/ledger$1.utf8.txt >/dev/null"; }

best_of() {  # best time in seconds of a command over all rounds' CSV files
  awk -F, -v cmd="$1" 'FNR > 1 && $1 == cmd && (best == "" || $7 < best) { best = $7 }
    END { printf "%.4f", best }' "$work"/round*.csv
}

compare() {  # pages, size, orientation, texttopdf options
  local pages=$1 size=$2 orientation=$3 options=$4 r
  local k t
  k=$(kestor_cmd "$size" "$orientation")
  t=$(texttopdf_cmd "$pages" "$options")
  rm -f "$work"/round*.csv
  echo
  echo "== $pages pages, $size points, $([[ $orientation == L ]] && echo landscape || echo portrait)"
  for ((r = 1; r <= rounds; r++)); do
    hyperfine --style basic --warmup 1 --runs 3 --prepare "cp $work/ledger$pages.txt $work/run/R.TXT" \
      -n kestor "$k" -n texttopdf "$t" --export-csv "$work/round$r.csv" >/dev/null
  done
  local kb tb
  kb=$(best_of kestor)
  tb=$(best_of texttopdf)
  echo "kestor best ${kb} s, texttopdf best ${tb} s, ratio $(awk -v a="$kb" -v b="$tb" 'BEGIN { printf "%.2f", a / b }')"
}

compare 200 10 P "cpi=12 lpi=6.26"
compare 200 12 L "cpi=10 lpi=5.22 landscape"
compare 2000 10 P "cpi=12 lpi=6.26"

echo
echo "== peak memory (maximum resident set), kestor 10 points portrait"
for pages in 0 2000; do
  cp "$work/ledger$pages.txt" "$work/run/R.TXT"
  (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/time -f "%M" -o "$work/rss$pages" \
    "$kestor" R.TXT 10 P)
done
one=$(cat "$work/rss0")
big=$(cat "$work/rss2000")
echo "one line ${one} KiB, 2,000 pages ${big} KiB, ratio $(awk -v a="$big" -v b="$one" 'BEGIN { printf "%.2f", a / b }')"

# One line of 50 MB: the line is read and laid out in parts, so memory stays that of a short one.
head -c 52428800 /dev/zero | tr '\0' 'x' >"$work/run/R.TXT"
(cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/time -f "%M" -o "$work/rssline" \
  "$kestor" R.TXT 10 P)
line=$(cat "$work/rssline")
echo "one line of 50 MB ${line} KiB, ratio $(awk -v a="$line" -v b="$one" 'BEGIN { printf "%.2f", a / b }')"
