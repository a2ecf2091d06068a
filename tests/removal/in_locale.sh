#!/usr/bin/env bash
# Runs a command under the locale given first (LC_ALL). A system that lacks
# it but has its sources gets it compiled into a temporary folder (LOCPATH);
# without either the test is skipped.
set -euo pipefail
wanted=$1
shift
source "$(dirname "$0")/../support/skip.sh"
normalised() { echo "$1" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/'; }
if locale -a | tr '[:upper:]' '[:lower:]' | grep -qx "$(normalised "$wanted")"; then
  LC_ALL=$wanted exec "$@"
fi
command -v localedef >/dev/null || skip "locale $wanted missing and no localedef"
folder=$(mktemp -d "${TMPDIR:-/tmp}/duplicates-locale-XXXXXX")
trap 'rm -rf "$folder"' EXIT
if ! localedef -i "${wanted%%.*}" -f "${wanted#*.}" "$folder/$wanted" >/dev/null 2>&1; then
  skip "locale $wanted missing and can't be compiled"
fi
LOCPATH=$folder LC_ALL=$wanted "$@"
