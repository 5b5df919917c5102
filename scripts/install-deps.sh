#!/usr/bin/env bash
# install-deps.sh: installs the Debian 12 packages kestor needs to build, test and run its demo;
# touches apt only when one of them is missing.
set -euo pipefail

packages=(
  qt6-base-dev libcups2-dev fonts-liberation fonts-dejavu-core locales
  cups cups-bsd cups-client cups-ipp-utils poppler-utils xvfb xclip xdotool x11-utils imagemagick
  openbox locales qt6-translations-l10n
  cmake make g++ libgtest-dev libbenchmark-dev
  pkg-config libfreetype-dev libfontconfig-dev libharfbuzz-dev zlib1g-dev fonts-urw-base35
  hyperfine cups-filters cups-filters-core-drivers time
  lintian desktop-file-utils appstream groff-base dpkg-dev fakeroot shellcheck clang-format
  libglib2.0-bin shared-mime-info
  clang-14 libclang-rt-14-dev
  nasm dosbox
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#packages[@]} packages are installed"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"

sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo)
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}"
