#!/usr/bin/env bash
# screenshot.sh: builds kestor and takes pictures of its windows on a private X server (Xvfb), as
# a user sees them: docs/preview.png is the preview window showing the sample ledger.
#
# Environment: KESTOR_BUILD_DIR (default build).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=${KESTOR_BUILD_DIR:-build}

fail() {
  echo "screenshot: FAILED: $*" >&2
  exit 1
}

scripts/install-deps.sh
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestor capture_printer

work=$(mktemp -d /tmp/kestor-screenshot-XXXXXX)
# The spooler's backends run as lp when the scheduler runs as root; they must reach the spool.
chmod 711 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  scripts/cups-sandbox.sh stop "$work/cups" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The dialog needs a default printer, or it opens with an error box first.
CAPTURE_PRINTER="$root/$build/capture_printer" CUPS_SANDBOX_OWNER=$$ \
  scripts/cups-sandbox.sh start "$work/cups" >/dev/null || fail "the private CUPS scheduler did not start"
# shellcheck source=/dev/null
source "$work/cups/env"

# Xvfb picks a free display itself and names it on the descriptor given.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -nolisten tcp -noreset -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 -u "$ready" number || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$number"

# Waits for a visible window whose title matches and prints its id.
window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

mkdir "$work/run"
cp samples/ledger.txt "$work/run/LEDGER.TXT"
(cd "$work/run" && exec "$root/$build/kestor" LEDGER.TXT menu) >"$work/kestor.out" 2>&1 &
pids+=($!)
dialog=$(window 'Печать из') || fail "the dialog did not open: $(cat "$work/kestor.out")"

# "Просмотр" sits at (8, 200), 57 x 25, in the dialog.
xdotool mousemove --window "$dialog" 36 212 click 1
preview=$(window 'просмотр файла') || fail "the preview did not open: $(cat "$work/kestor.out")"
sleep 0.5  # let it paint
mkdir -p docs
import -window "$preview" docs/preview.png
echo "screenshot: docs/preview.png"
