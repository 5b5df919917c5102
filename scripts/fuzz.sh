#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) and runs one of them, or all in turn.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer option...]   one target; SECONDS 0 means no limit
#   scripts/fuzz.sh --ci                                   each target for FUZZ_SECONDS (30) seconds
# Targets: dos_text_reader settings_file command_line text_device. New inputs collect in
# build-fuzz/corpus/TARGET beside the starting inputs of fuzz/corpus/TARGET; a finding is kept as
# build-fuzz/findings/TARGET-crash-*, and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(dos_text_reader settings_file command_line text_device)
build="build-fuzz"

usage() {
  echo "usage: $0 TARGET SECONDS [libFuzzer option...] | $0 --ci" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
}

# Inputs no longer than these reach every rule of the code under test and keep the runs fast.
max_len() {
  case "$1" in
    dos_text_reader) echo 512 ;;
    settings_file) echo 256 ;;
    command_line) echo 128 ;;
    text_device) echo 1024 ;;
  esac
}

build_targets() {
  scripts/install-deps.sh
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DKESTOR_FUZZ=ON -DKESTOR_BENCH=OFF -DKESTOR_TESTS=OFF \
    -DKESTOR_WERROR=ON >/dev/null
  local names=()
  for target in "$@"; do names+=("fuzz_$target"); done
  cmake --build "$build" -j2 --target "${names[@]}"
}

run_target() {
  local target=$1 seconds=$2
  shift 2
  mkdir -p "$build/corpus/$target" "$build/findings"
  # The settings target writes a file per input: memory is the place for that where there is some.
  if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  echo "fuzz: $target for ${seconds}s $*"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$@" \
    "$build/corpus/$target" "fuzz/corpus/$target"
}

if [[ "${1:-}" == "--ci" ]]; then
  build_targets "${targets[@]}"
  for target in "${targets[@]}"; do run_target "$target" "${FUZZ_SECONDS:-30}"; done
  exit 0
fi

(($# >= 2)) || usage
target=$1
seconds=$2
shift 2
[[ " ${targets[*]} " == *" $target "* ]] || usage
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
build_targets "$target"
run_target "$target" "$seconds" "$@"
