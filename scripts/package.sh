#!/usr/bin/env bash
# package.sh: builds the Debian package of kestor with CPack and leaves it as
# out/kestor_VERSION_ARCH.deb. Installs what is missing first, as the other scripts do.
#
# Environment: KESTOR_PACKAGE_BUILD_DIR (default build-package).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=${KESTOR_PACKAGE_BUILD_DIR:-build-package}

scripts/install-deps.sh
# The compiler and linker flags Debian builds its own packages with (stack protector, fortified
# functions, read-only relocations, immediate binding).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# A release build of the programs only: the package does not need the tests built, so the
# install step must not build everything first.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DKESTOR_WERROR=ON -DKESTOR_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$build" -j "$(nproc)" --target kestor kestor-dialog kestor-watch \
  kestor_dos_stub kestor_compressed_docs

mkdir -p out
rm -f out/kestor_*.deb
# fakeroot: the files in the package belong to root whoever builds it.
(cd "$build" && fakeroot cpack -G DEB -B "$root/out/cpack")
mv out/cpack/kestor_*.deb out/
rm -rf out/cpack
deb=$(ls out/kestor_*.deb)
echo "package: $root/$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
