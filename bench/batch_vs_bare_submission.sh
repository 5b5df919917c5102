#!/usr/bin/env bash
# batch_vs_bare_submission.sh: kestor's batch print against the least any print program must do
# with libcups: bare_submission finds the default destination and its paper, creates a job and
# streams the very PDF kestor produced for the same report. Both run on the same private CUPS
# scheduler, alternately (the order swapping every pair), PAIRS times for a one-line report and
# for the 200-page ledger; the script prints the medians of CPU time (user + system) and of wall
# time, their ratios, and the medians of peak memory. kestor runs with its font cache warm, as
# every print after the first does; "kestor, cold" is the median of COLD prints each with an
# empty cache folder.
#
#   bench/batch_vs_bare_submission.sh [BUILD_DIR]   BUILD_DIR defaults to ./build (kestor,
#                                                   capture_printer and bench/ built there)
#   PAIRS=N   pairs per report (default 15)   COLD=N   cold prints per report (default 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
# shellcheck source=/dev/null
source "$root/bench/bench-sandbox.sh"
kestor=$build/kestor
bare=$build/bench/bare_submission
timed=$build/bench/timed_run
pairs=${PAIRS:-15}
cold=${COLD:-5}
bench_require "$kestor" "$build/capture_printer" "$bare" "$timed"

work=$(mktemp -d /tmp/kestor-bench-XXXXXX)
bench_start_sandbox
export HOME
unset XDG_CACHE_HOME DISPLAY WAYLAND_DISPLAY
mkdir "$work/run"
stored=0

# Waits until the scheduler has handed the last job to the printer, so that its work does not
# fall into the next run; prints the stored job's file.
next_job() {
  stored=$((stored + 1))
  "$root/scripts/cups-sandbox.sh" wait-jobs "$work/cups" "$stored" 60 | tail -n 1
}

# One timed print of a report: "wall cpu peak-KiB" appended to the file named.
run_kestor() {  # report, output
  cp "$1" "$work/run/R.TXT"
  (cd "$work/run" && "$timed" "$kestor" R.TXT 10 P) >>"$2"
  next_job >/dev/null
}
run_bare() {  # pdf, output
  "$timed" "$bare" "$1" >>"$2"
  next_job >/dev/null
}

median() {  # file of runs, column, printf format (default four decimals)
  sort -n -k "$2" "$1" | awk -v c="$2" -v f="${3:-%.4f}" '{ v[NR] = $c } END {
    printf f, NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

compare() {  # pages, label
  local pages=$1 label=$2 report pdf i
  report=$work/ledger$pages.txt
  "$root/bench/make-ledger.sh" "$pages" "$report" >/dev/null
  # The first print fills kestor's cache and gives the PDF that bare_submission sends.
  run_kestor "$report" "$work/first$pages"
  pdf=$work/job$pages.pdf
  cp "$("$root/scripts/cups-sandbox.sh" wait-jobs "$work/cups" "$stored" 60 | tail -n 1)" "$pdf"
  : >"$work/kestor$pages"
  : >"$work/bare$pages"
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
      run_kestor "$report" "$work/kestor$pages"
      run_bare "$pdf" "$work/bare$pages"
    else
      run_bare "$pdf" "$work/bare$pages"
      run_kestor "$report" "$work/kestor$pages"
    fi
  done
  : >"$work/cold$pages"
  for ((i = 0; i < cold; i++)); do
    rm -rf "$HOME/.cache/kestor"
    run_kestor "$report" "$work/cold$pages"
  done
  local kc kw bc bw
  kc=$(median "$work/kestor$pages" 2)
  kw=$(median "$work/kestor$pages" 1)
  bc=$(median "$work/bare$pages" 2)
  bw=$(median "$work/bare$pages" 1)
  echo
  echo "== $label ($pairs pairs, medians; PDF of $(stat -c %s "$pdf") bytes)"
  printf '%-16s CPU %s s  wall %s s  peak %s KiB\n' kestor "$kc" "$kw" "$(median "$work/kestor$pages" 3 %d)"
  printf '%-16s CPU %s s  wall %s s  peak %s KiB\n' bare_submission "$bc" "$bw" \
    "$(median "$work/bare$pages" 3 %d)"
  printf '%-16s CPU %s s  wall %s s  (%s prints)\n' "kestor, cold" "$(median "$work/cold$pages" 2)" \
    "$(median "$work/cold$pages" 1)" "$cold"
  echo "ratio kestor / bare_submission: CPU $(awk -v a="$kc" -v b="$bc" 'BEGIN { printf "%.2f", a / b }')," \
    "wall $(awk -v a="$kw" -v b="$bw" 'BEGIN { printf "%.2f", a / b }')"
}

compare 0 "one-line report"
compare 200 "200-page ledger, 10 points, portrait"
