#!/usr/bin/env bash
# Checks what review would otherwise catch by eye: every C and C++ file as clang-format writes it,
# and every shell script clean under shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" != "--no-deps" ]]; then scripts/install-deps.sh; fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run -Werror "${sources[@]}"

mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck "${scripts[@]}"
echo "lint: ${#sources[@]} C and C++ files formatted, ${#scripts[@]} scripts clean"
