#!/usr/bin/env bash
# screenshot.sh: shows kestor's windows on a private X server (Xvfb, 96 dpi) and saves them as
# PNG files under docs/: the main dialog in its normal, help and information states, and the
# preview window showing the sample ledger.
#
# Environment: KESTOR_BUILD_DIR (default build).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=${KESTOR_BUILD_DIR:-build}

scripts/install-deps.sh
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestor kestor-dialog capture_printer >/dev/null

work=$(mktemp -d /tmp/kestor-shots-XXXXXX)
chmod 711 "$work"
xvfb_pid=""
kestor_pid=""
cleanup() {
  if [[ -n $kestor_pid ]]; then kill "$kestor_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  scripts/cups-sandbox.sh stop "$work/cups" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# A printer, so the dialog opens without the "no default printer" error.
CAPTURE_PRINTER="$root/$build/capture_printer" CUPS_SANDBOX_OWNER=$$ \
  scripts/cups-sandbox.sh start "$work/cups" >/dev/null
# shellcheck source=/dev/null
source "$work/cups/env"

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 800x600x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

mkdir "$work/run"
cp samples/ledger.txt "$work/run/LEDGER.TXT"
(cd "$work/run" && exec "$root/$build/kestor" LEDGER.TXT menu) >"$work/kestor.log" 2>&1 &
kestor_pid=$!

# The id of the visible window whose title starts with $1, once it is there.
wait_window() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && break
    sleep 0.1
  done
  [[ -n $id ]] || { echo "screenshot: no window '$1' appeared" >&2; cat "$work/kestor.log" >&2; exit 1; }
  echo "$id"
}
window=$(wait_window 'Печать из')
sleep 0.5

mkdir -p docs
shot() {
  sleep 0.3
  import -window "$window" "docs/$1.png"
  echo "screenshot: docs/$1.png"
}
# Clicks at a place of the dialog given in its designed 96-dpi pixels.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

shot dialog
click 192 16        # "?": the help text
shot dialog-help
click 192 16        # "?" again: back to normal
click 40 40         # the logo: the information text
shot dialog-info
click 40 40         # the logo again: back to normal

click 36 212        # "Просмотр": the preview window with the ledger
preview=$(wait_window 'просмотр файла')
sleep 0.5
import -window "$preview" docs/preview.png
echo "screenshot: docs/preview.png"
