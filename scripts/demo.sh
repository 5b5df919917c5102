#!/usr/bin/env bash
# demo.sh: on a fresh Debian 12 machine, installs what is missing, builds kestor and prints the
# sample DOS ledger through a private CUPS scheduler, the way the accounting program would call it
# (kestor FILE 10 P). The printed job is left as out/ledger.pdf and out/ledger-page1.png.
#
# Environment: KESTOR_BUILD_DIR (default build).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=${KESTOR_BUILD_DIR:-build}

fail() {
  echo >&2
  echo "demo: FAILED: $*" >&2
  exit 1
}

scripts/install-deps.sh
cmake -S . -B "$build"
cmake --build "$build" -j "$(nproc)" --target kestor kestor-dialog capture_printer

work=$(mktemp -d /tmp/kestor-demo-XXXXXX)
# The spooler's backends run as lp when the scheduler runs as root; they must reach the spool.
chmod 711 "$work"
cleanup() {
  scripts/cups-sandbox.sh stop "$work/cups" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

CAPTURE_PRINTER="$root/$build/capture_printer" CUPS_SANDBOX_OWNER=$$ \
  scripts/cups-sandbox.sh start "$work/cups" >/dev/null || fail "the private CUPS scheduler did not start"
mkdir "$work/run"
cp samples/ledger.txt "$work/run/LEDGER.TXT"

echo "demo: printing samples/ledger.txt with: kestor LEDGER.TXT 10 P"
# Batch printing shows no window; without a display, a failure cannot hang on an error box either.
status=0
(
  # shellcheck source=/dev/null
  source "$work/cups/env"
  cd "$work/run"
  exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$root/$build/kestor" LEDGER.TXT 10 P
) >"$work/kestor.out" 2>&1 || status=$?
if [[ -s $work/kestor.out ]]; then
  echo "demo: kestor said:"
  sed 's/^/  /' "$work/kestor.out"
fi
((status == 0)) || fail "kestor exited with status $status"

jobs=$(scripts/cups-sandbox.sh wait-jobs "$work/cups" 1 60) ||
  fail "no print job reached the printer within 60 s"
job=${jobs%%$'\n'*}
if [[ -e $work/run/LEDGER.TXT ]]; then
  echo "demo: warning: kestor did not delete LEDGER.TXT" >&2
fi

mkdir -p out
cp "$job" out/ledger.pdf
pdfinfo out/ledger.pdf >"$work/pdfinfo" 2>&1 || fail "the job is not a readable PDF: $(cat "$work/pdfinfo")"
pdftoppm -png -r 100 -f 1 -l 1 -singlefile out/ledger.pdf out/ledger-page1 ||
  fail "pdftoppm could not render page 1"

echo
echo "demo: the printer received $(grep '^Pages:' "$work/pdfinfo" | tr -s ' '), $(grep -m 1 'size:' "$work/pdfinfo" | sed 's/.*size: *//')"
echo "demo: scheduler's job list (id, state, job name, document name):"
scripts/cups-sandbox.sh jobs "$work/cups" | sed 's/^/  /'
echo "demo: the printed job:   $root/out/ledger.pdf"
echo "demo: page 1 at 100 dpi: $root/out/ledger-page1.png"
