# bench-sandbox.sh: sourced by the benchmark scripts; checks their tools and starts the private
# CUPS scheduler they print through. Expects $root (the source tree), $build (the build folder)
# and $work (an empty work folder), all the sourcing script's own.
# shellcheck shell=bash disable=SC2154

# Ends the script with the install hint when a tool (a program or a file) is missing.
bench_require() {
  local tool
  for tool in "$@"; do
    [[ -x $tool || -f $tool ]] || { echo "missing $tool (scripts/install-deps.sh, then build)" >&2; exit 2; }
  done
}

# Starts the scheduler in $work/cups with its capture printer and exports CUPS_SERVER; the
# scheduler and the work folder go when the script ends, however it ends.
bench_start_sandbox() {
  chmod 711 "$work"
  trap bench_stop_sandbox EXIT
  CAPTURE_PRINTER=$build/capture_printer CUPS_SANDBOX_OWNER=$$ \
    "$root/scripts/cups-sandbox.sh" start "$work/cups" >/dev/null
  # shellcheck source=/dev/null
  source "$work/cups/env"
  export CUPS_SERVER
}

bench_stop_sandbox() {
  "$root/scripts/cups-sandbox.sh" stop "$work/cups" >/dev/null 2>&1 || true
  rm -rf "$work"
}
