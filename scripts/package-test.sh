#!/usr/bin/env bash
# package-test.sh: builds the Debian package (scripts/package.sh), checks it with lintian and the
# validators of the files it installs, installs it on this machine, prints the sample ledger
# through a private CUPS scheduler with the installed kestor found on the PATH, and removes the
# package again. Needs root or a user who may sudo apt-get, like scripts/install-deps.sh.
#
# Environment: KESTOR_PACKAGE_BUILD_DIR (default build-package).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=${KESTOR_PACKAGE_BUILD_DIR:-build-package}
sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo)

fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}

scripts/package.sh
debs=(out/kestor_*.deb)
((${#debs[@]} == 1)) || fail "expected one package under out/, found ${#debs[@]}"
deb=${debs[0]}
version=$(dpkg-deb --field "$deb" Version)
cmake --build "$build" -j "$(nproc)" --target capture_printer

installed=false
work=$(mktemp -d /tmp/kestor-package-test-XXXXXX)
# The spooler's backends run as lp when the scheduler runs as root; they must reach the spool.
chmod 711 "$work"
cleanup() {
  scripts/cups-sandbox.sh stop "$work/cups" >/dev/null 2>&1 || true
  if [[ $installed == true ]]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y kestor >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "package-test: lintian $deb"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "package-test: validating the files in the package"
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work"/tree/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$work"/tree/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
gunzip -c "$work/tree/usr/share/man/man1/kestor.1.gz" >"$work/kestor.1"
warnings=$(groff -ww -man -z "$work/kestor.1" 2>&1) || fail "groff cannot render the manual page"
[[ -z $warnings ]] || fail "groff warnings on the manual page: $warnings"

if dpkg-query -W -f='${Status}' kestor 2>/dev/null | grep -q 'install ok installed'; then
  echo "package-test: warning: a kestor package is installed already; it is replaced and removed" >&2
fi
echo "package-test: installing $deb"
installed=true
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "./$deb"

[[ $(command -v kestor) == /usr/bin/kestor ]] || fail "kestor on the PATH is $(command -v kestor || echo missing)"
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY CUPS_SERVER="$work/no-scheduler.sock" kestor --version)
[[ $answer == "kestor $version" ]] || fail "kestor --version said: $answer"
echo "package-test: kestor --version: $answer"

# Without words the dialog is needed: the installed batch program must find the dialog program
# in its private folder, which then says it has no display.
mkdir "$work/empty"
said=$(cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY CUPS_SERVER="$work/no-scheduler.sock" \
  timeout 60 kestor 2>&1 >/dev/null) || fail "kestor without words failed: $said"
[[ $said == *"needs a display"* && $said != *"could not be started"* ]] ||
  fail "the installed kestor did not hand over to its dialog program: $said"

echo "package-test: printing samples/ledger.txt with the installed kestor (kestor LEDGER.TXT 10 P)"
CAPTURE_PRINTER="$root/$build/capture_printer" CUPS_SANDBOX_OWNER=$$ \
  scripts/cups-sandbox.sh start "$work/cups" >/dev/null || fail "the private CUPS scheduler did not start"
mkdir "$work/run"
cp samples/ledger.txt "$work/run/LEDGER.TXT"
said=$(
  # shellcheck source=/dev/null
  source "$work/cups/env"
  cd "$work/run"
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 kestor LEDGER.TXT 10 P 2>&1
) || fail "kestor exited with an error: $said"
[[ -z $said ]] || fail "kestor said: $said"
jobs=$(scripts/cups-sandbox.sh wait-jobs "$work/cups" 1 60) || fail "no print job reached the printer"
job=${jobs%%$'\n'*}
text=$(pdftotext -layout "$job" -) || fail "the job is not a readable PDF"
[[ $text == *"Код за ЄДРПОУ 31456278"* ]] || fail "the printed job lacks the ledger's text"
[[ ! -e $work/run/LEDGER.TXT ]] || fail "kestor did not delete the printed report"
echo "package-test: the printer received $(pdfinfo "$job" | grep '^Pages:' | tr -s ' ')"

echo "package-test: printing from DOSBox with the installed kestor-dosbox (KESTOR REPORT.TXT 12 L)"
[[ $(command -v kestor-dosbox) == /usr/bin/kestor-dosbox ]] ||
  fail "kestor-dosbox on the PATH is $(command -v kestor-dosbox || echo missing)"
dos=$work/dos
mkdir -p "$dos/c/SUB" "$dos/home" "$dos/run"
chmod 700 "$dos/run"
printf '@ECHO OFF\r\nECHO printed from DOSBox > REPORT.TXT\r\nKESTOR REPORT.TXT 12 L\r\n' >"$dos/c/SUB/T.BAT"
printf '[cpu]\r\ncycles=max\r\n[mixer]\r\nnosound=true\r\n[serial]\r\nserial1=disabled\r\n' >"$dos/dosbox.conf"
said=$(
  # shellcheck source=/dev/null
  source "$work/cups/env"
  cd "$dos"
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$dos/home" XDG_RUNTIME_DIR="$dos/run" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 kestor-dosbox -conf dosbox.conf \
    -c "mount c $dos/c" -c "c:" -c "cd \\SUB" -c "call T.BAT" -c "exit" 2>&1
) || fail "kestor-dosbox exited with an error: $said"
jobs=$(scripts/cups-sandbox.sh wait-jobs "$work/cups" 2 60) || fail "no print job came from DOSBox: $said"
job=${jobs##*$'\n'}
text=$(pdftotext -layout "$job" -) || fail "the DOSBox job is not a readable PDF"
[[ $text == *"printed from DOSBox"* ]] || fail "the DOSBox job lacks the report's text: $said"
[[ ! -e $dos/c/SUB/REPORT.TXT ]] || fail "the report printed from DOSBox was not deleted"
[[ -z $(ls -A "$dos/run") ]] || fail "kestor-dosbox left its spool behind"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y kestor
installed=false
[[ ! -e /usr/bin/kestor && ! -e /usr/libexec/kestor && ! -e /usr/bin/kestor-watch &&
  ! -e /usr/share/kestor ]] || fail "the package left files behind"
echo "package-test: the package built, validated, installed, printed and was removed"
