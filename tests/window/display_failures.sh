#!/usr/bin/env bash
# Starting where no window can be shown: each case ends with status 2 and one
# line on standard error that says why, never with Qt's abort and a core dump.
# Usage: display_failures.sh PROGRAM QT_PLUGIN_FOLDER
set -uo pipefail
program=$(realpath "$1")
qt_plugins=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the program in a clean display environment plus the given variables,
# and checks status 2 and a single line holding the expected words.
expect_one_line() {
  local name=$1 expected=$2
  shift 2
  local status=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "$@" \
     timeout 20 "$program") >"$work/out" 2>"$work/err" || status=$?
  local lines
  lines=$(wc -l <"$work/err")
  [ "$status" -eq 2 ] || fail "$name: status $status, expected 2: $(cat "$work/err")"
  [ "$lines" -eq 1 ] || fail "$name: $lines lines on standard error: $(cat "$work/err")"
  grep -qF -- "$expected" "$work/err" || fail "$name: '$expected' not in: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: wrote to standard output"
  echo "$name: $(cat "$work/err")"
}

# An X display number that nobody serves.
stale=99
while [ -e "/tmp/.X11-unix/X$stale" ] || [ -e "/tmp/.X$stale-lock" ]; do stale=$((stale + 1)); done
expect_one_line "stale DISPLAY" "дисплей X11 «:$stale» не открывается" DISPLAY=":$stale"

expect_one_line "no display at all" "нет дисплея"

expect_one_line "unknown platform" "нет модуля Qt «nosuchplatform»" DISPLAY=":$stale" QT_QPA_PLATFORM=nosuchplatform

# A Wayland session on a machine without Qt's Wayland plugin: a copy of the
# program whose qt.conf points at a plugin folder that holds only X11's.
mkdir -p "$work/bare/plugins/platforms"
cp "$program" "$work/bare/"
ln -s "$qt_plugins/platforms/libqxcb.so" "$work/bare/plugins/platforms/"
printf '[Paths]\nPlugins=%s\n' "$work/bare/plugins" >"$work/bare/qt.conf"
program=$work/bare/$(basename "$program") \
  expect_one_line "Wayland without the plugin" "установите пакет qt6-wayland" WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland

[ "$failures" -eq 0 ] || exit 1
echo "PASS: every start without a display ends with status 2 and one line"
