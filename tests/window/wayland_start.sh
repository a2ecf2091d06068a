#!/usr/bin/env bash
# A Wayland-only session (no DISPLAY) on a headless weston: the program starts
# natively, through Qt's Wayland plugin, and shows its window titled
# "Удаление дублей". Skipped (77) where weston is not installed.
# Usage: wayland_start.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/skip.sh"
command -v weston >/dev/null || skip "weston is not installed"
work=$(mktemp -d)
weston_pid= program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME XDG_SESSION_TYPE
weston --backend=headless-backend.so --socket=wayland-test --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/wayland-test" ] || fail "weston did not start: $(tail -n 5 "$work/weston.log")"

# The client's side of the protocol, to see the window's title go out.
(cd "$work" && WAYLAND_DISPLAY=wayland-test WAYLAND_DEBUG=client exec "$program") 2>"$work/protocol" &
program_pid=$!
for _ in $(seq 200); do
  grep -q 'xdg_toplevel@[0-9]*\.set_title("Удаление дублей")' "$work/protocol" && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(grep -v '^\[' "$work/protocol" | tail -n 5)"
  sleep 0.05
done
grep -q 'xdg_toplevel@[0-9]*\.set_title("Удаление дублей")' "$work/protocol" || fail "no window titled on Wayland"
grep -q 'libqwayland' "/proc/$program_pid/maps" || fail "Qt's Wayland plugin is not loaded"
! grep -q 'libqxcb' "/proc/$program_pid/maps" || fail "the X11 plugin is loaded"
echo "PASS: started natively on Wayland"
