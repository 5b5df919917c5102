#!/usr/bin/env bash
# Builds kestor with warnings as errors and runs the whole test suite under CTest.
# With --sanitize it builds and runs the suite with AddressSanitizer and UndefinedBehaviorSanitizer.
# With --no-deps (or KESTOR_NO_DEPS=1) it skips the package check, on a machine that has them all.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
flags=(-DKESTOR_WERROR=ON)
sanitize=false
check_deps=true
[[ "${KESTOR_NO_DEPS:-0}" == 1 ]] && check_deps=false
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=true ;;
    --no-deps) check_deps=false ;;
    *)
      echo "usage: $0 [--sanitize] [--no-deps]" >&2
      exit 2
      ;;
  esac
done
if $sanitize; then
  build="build-asan"
  flags+=(-DKESTOR_SANITIZE=ON -DKESTOR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fi

if $check_deps; then scripts/install-deps.sh; fi
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
