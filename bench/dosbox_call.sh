#!/usr/bin/env bash
# dosbox_call.sh: times a DOS program's KESTOR call in Debian's DOSBox (headless) through
# kestor-dosbox, from the call to the DOS program going on, beyond kestor's own time, and 100
# calls in a row from one batch file, through a private CUPS scheduler.
#
#   bench/dosbox_call.sh [BUILD_DIR]   BUILD_DIR defaults to ./build (kestor, kestor-watch,
#                                      kestor-dosbox, dos/KESTOR.COM and capture_printer built)
#   CALLS=N    calls in the timed batch files (default 100)
#
# What the DOS side waits for beyond kestor: the request file written and renamed in DOSBox, the
# watcher woken by inotify, kestor started, and the stub's look for the answer every 4 ms.
# The figure per call is (batch with calls - the same batch without them - kestor run directly
# as often) / calls.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
# shellcheck source=/dev/null
source "$root/bench/bench-sandbox.sh"
calls=${CALLS:-100}
bench_require "$build/kestor" "$build/kestor-watch" "$build/kestor-dosbox" "$build/dos/KESTOR.COM" \
  "$build/capture_printer" "$(command -v dosbox)"

work=$(mktemp -d /tmp/kestor-bench-XXXXXX)
bench_start_sandbox
unset DISPLAY WAYLAND_DISPLAY
export HOME=$work/home XDG_RUNTIME_DIR=$work/run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/c/SUB"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[cpu]\r\ncycles=max\r\n[mixer]\r\nnosound=true\r\n[midi]\r\nmpu401=none\r\n[serial]\r\nserial1=disabled\r\nserial2=disabled\r\n' >"$work/dosbox.conf"

# A one-page report, as DOS writes it.
page() { for ((l = 1; l <= 40; l++)); do printf 'line %02d of report %s: 1234.56 7890.12\r\n' "$l" "$1"; done; }

batch() {  # with_calls: the batch file that writes the report N times, calling KESTOR or not
  local with_calls=$1 i
  printf '@ECHO OFF\r\n'
  for ((i = 1; i <= calls; i++)); do
    printf 'COPY ONE.TXT REPORT.TXT > NUL\r\n'
    [[ $with_calls == true ]] && printf 'KESTOR REPORT.TXT\r\n'
  done
  return 0
}

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

run_dosbox() {  # seconds a kestor-dosbox session running T.BAT takes
  local start end
  start=$(date +%s.%N)
  (cd "$work" && "$build/kestor-dosbox" -conf dosbox.conf -c "mount c $work/c" -c "c:" \
    -c "cd \\SUB" -c "call T.BAT" -c "exit" >/dev/null 2>"$work/watch.log")
  end=$(date +%s.%N)
  calc "$end - $start"
}

page 1 >"$work/c/SUB/ONE.TXT"
batch false >"$work/c/SUB/T.BAT"
empty=$(run_dosbox)
batch true >"$work/c/SUB/T.BAT"
jobs_before=$(find "$work/cups/jobs" -name 'job-*.prn' | wc -l)
full=$(run_dosbox)
"$root/scripts/cups-sandbox.sh" wait-jobs "$work/cups" "$calls" 60 >/dev/null || true
jobs=$(("$(find "$work/cups/jobs" -name 'job-*.prn' | wc -l)" - jobs_before))

# kestor's own time for the same report, run directly as often.
mkdir -p "$work/direct"
start=$(date +%s.%N)
for ((i = 1; i <= calls; i++)); do
  cp "$work/c/SUB/ONE.TXT" "$work/direct/REPORT.TXT"
  (cd "$work/direct" && "$build/kestor" REPORT.TXT)
done
end=$(date +%s.%N)
direct=$(calc "$end - $start")

echo "$calls calls from one batch file: $jobs jobs printed"
printf 'DOSBox session without calls: %.2f s; with %d calls: %.2f s\n' "$empty" "$calls" "$full"
printf 'per call, all told: %.3f s; kestor run directly: %.3f s\n' \
  "$(calc "($full - $empty) / $calls")" "$(calc "$direct / $calls")"
printf 'per call beyond kestor (the bridge): %.3f s\n' \
  "$(calc "($full - $empty - $direct) / $calls")"
