#!/usr/bin/env bash
# make-sample.sh: turns a UTF-8 report (LF line ends) into the DOS file the accounting program
# would write: CP866 with the Ukrainian letters Є є І і Ї ї at 0xF4-0xF9, CR LF line ends and a
# closing Ctrl-Z.
#
# Usage: make-sample.sh [SOURCE.utf8.txt [OUTPUT.txt]]
#   defaults: samples/ledger.utf8.txt -> samples/ledger.txt
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source_file=${1:-$root/samples/ledger.utf8.txt}
output=${2:-$root/samples/ledger.txt}

# iconv's CP1125 is CP866 with Ґ ґ Є є І і Ї ї at 0xF2-0xF9: exactly the DOS program's layout
# for Є є І і Ї ї. Only 0xF2/0xF3 differ (Ґ ґ here, Є є in CP866), so the text must not use them.
if grep -q '[Ґґ]' "$source_file"; then
  echo "make-sample: $source_file uses Ґ or ґ, which the DOS code page cannot hold" >&2
  exit 1
fi
tmp=$(mktemp "$output.XXXXXX")
trap 'rm -f "$tmp"' EXIT
iconv -f UTF-8 -t CP1125 "$source_file" | LC_ALL=C sed 's/$/\r/' >"$tmp"
printf '\032' >>"$tmp"
chmod 644 "$tmp"
mv "$tmp" "$output"
trap - EXIT
echo "$output: $(wc -c <"$output") bytes"
