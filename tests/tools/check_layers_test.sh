#!/usr/bin/env bash
# tools/check-layers passes the sources as they are and fails each include
# that runs up a floor, planted in a copy of them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../../tools/check-layers
sources=$here/../../src
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$tool" "$sources" >/dev/null || fail "the sources as they are were refused"

# file to plant in | the line planted
planted=(
  'removal/record_file/key_table.cpp|#include "removal/filter/record_filter.h"'
  'removal/run_failure.cpp|#include "removal/record_file/record_format.h"'
  'removal/files/result_file.cpp|#include "texts/failure_texts.h"'
  'texts/failure_texts.cpp|#include "window_core/run_session.h"'
  'window_core/run_session.cpp|#include "window/frm2.h"'
  'window_core/run_session.cpp|#include <QString>'
  'removal/filter_run.cpp|#include <windows.h>'
  'window/frm2.cpp|#include "window_win32/frm2.h"'
)
for row in "${planted[@]}"; do
  file=${row%%|*}
  line=${row#*|}
  rm -rf "$work/src" && cp -r "$sources" "$work/src"
  printf '%s\n' "$line" >> "$work/src/$file"
  if bash "$tool" "$work/src" >/dev/null 2>&1; then fail "$file with $line passed"; fi
done
echo "ok: ${#planted[@]} planted includes refused"
