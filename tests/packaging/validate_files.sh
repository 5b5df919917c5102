#!/usr/bin/env bash
# validate_files.sh SOURCE_DIR: the installed files' own validators, which need no root: the desktop
# entries, the AppStream metadata, the manual page (no groff warnings) and the packaging scripts.
set -euo pipefail
src=${1:?usage: validate_files.sh SOURCE_DIR}
cd "$src"
status=0
fail() {
  echo "validate_files: $*" >&2
  status=1
}

desktop-file-validate packaging/kestor.desktop packaging/kestor-open.desktop ||
  fail "desktop-file-validate found faults"
# A desktop that names no default program for a file type takes the first entry that claims it.
if grep -l '^MimeType=' packaging/*.desktop; then
  fail "a desktop entry claims a file type (MimeType=) and may become its default program"
fi
appstreamcli validate --no-net packaging/io.github.kestor.kestor.metainfo.xml ||
  fail "appstreamcli validate found faults"
# groff reports warnings on standard error but still exits 0.
for page in kestor kestor-watch kestor-dosbox; do
  warnings=$(groff -ww -man -z "packaging/$page.1" 2>&1) || fail "groff failed on $page.1"
  [[ -z $warnings ]] || fail "groff warnings on the manual page $page.1: $warnings"
done
warnings=$(groff -t -ww -man -z packaging/kestor.1 2>&1) || fail "groff -t failed"
[[ -z $warnings ]] || fail "groff -t warnings on the manual page: $warnings"
shellcheck scripts/package.sh scripts/package-test.sh tools/make_icons.sh dos/kestor-dosbox.sh ||
  fail "shellcheck found faults"
exit "$status"
