#!/usr/bin/env bash
# A long run of the built program in a real X session (Xvfb): the source is
# read from a FUSE mount that serves it at 400 kB/s, as slow media would. The
# progress dialog must come up, its bar must move, the program must go on
# answering the desktop's liveness checks, and Escape must stop the run,
# leaving no result where there was none.
# With "close" as the second argument the run is stopped instead by the
# window manager's close of the main window (openbox, wmctrl -c), and the
# program must end once the message is dismissed.
# Skips (status 77) where FUSE can't be mounted.
set -euo pipefail
program=$(realpath "$1")
stop_by=${2:-escape}
here=$(dirname "$(realpath "$0")")
source "$here/x11_session.sh"
work=$(mktemp -d)
mount_pid= wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_x_session
  if [ -n "$mount_pid" ]; then
    fusermount3 -u "$work/slow" 2>/dev/null || umount -l "$work/slow" 2>/dev/null || true
    wait "$mount_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

[ -c /dev/fuse ] || skip "no /dev/fuse"
if [ "$stop_by" = close ]; then
  command -v openbox >/dev/null || skip "no window manager (package openbox)"
  command -v wmctrl >/dev/null || skip "no wmctrl"
fi
command -v fusermount3 >/dev/null || skip "no fusermount3 (package fuse3)"
/usr/bin/python3 -c 'import fuse' 2>/dev/null || skip "no FUSE for Python (package python3-fuse)"

# 4 MB of records with distinct keys: the full result is the source itself.
mkdir "$work/data" "$work/slow" "$work/run"
/usr/bin/python3 - "$work/data/ddd.txt" <<'PY'
import sys
with open(sys.argv[1], "wb") as source:
    source.write(b"HEADER\r\n")
    for number in range(1, 10001):
        source.write(b"WP,%d,key%d,c,d," % (number, number) + b"x" * 380 + b"\r\n")
PY
/usr/bin/python3 "$here/throttled_mount.py" "$work/data" "$work/slow" 400000 2>"$work/mount.log" &
mount_pid=$!
for _ in $(seq 50); do [ -s "$work/slow/ddd.txt" ] && break; sleep 0.1; done
[ -s "$work/slow/ddd.txt" ] || skip "the FUSE mount failed: $(cat "$work/mount.log")"
ln -s ../slow/ddd.txt "$work/run/ddd.txt"

start_x_server "$work/display"
if [ "$stop_by" = close ]; then
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
  wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start: $(cat "$work/wm.log")"
fi

(cd "$work/run" && exec "$program") &
program_pid=$!
wait_for_windows 1
main=$(newest_window)
# Relative to the window: a window manager's frame moves it.
xdotool mousemove --sync --window "$main" $((96 + 60)) $((120 + 12)) click 1   # "УДАЛЕНИЕ"

# The dialog comes after about a second (the whole run would take ten).
wait_for_windows 2
dialog=$(newest_window)
[ "$dialog" != "$main" ] || fail "no progress dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# It moves: looked at again until it has changed (within the usual bound).
first=$(python3 "$here/x11_probe.py" pixels "$dialog" "$WIDTH" "$HEIGHT")
second=$first
for _ in $(seq "$x_wait_tenths"); do
  sleep 0.1
  second=$(python3 "$here/x11_probe.py" pixels "$dialog" "$WIDTH" "$HEIGHT")
  [ "$first" != "$second" ] && break
done
[ "$first" != "$second" ] || fail "the progress dialog doesn't move"
# The probe answers pings in the window manager's place, so only without one.
[ "$stop_by" = close ] || for window in "$main" "$dialog"; do
  answer=$(python3 "$here/x11_probe.py" ping "$window" 1000) || fail "window $window doesn't answer a ping"
  echo "ping answered in $answer ms"
done

if [ "$stop_by" = close ]; then
  # As the title bar's close button does: the window manager asks the window.
  wmctrl -i -c "$main"
else
  press_until_gone "$dialog" Escape
fi
wait_until_gone "$dialog"
wait_for_windows 2
message=$(newest_window)
[ "$message" != "$main" ] || fail "no message after the stop"
press_until_gone "$message" Return
if [ "$stop_by" = close ]; then
  # The close asked for during the run comes once its message is dismissed.
  status=0
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && fail "the program stayed open after the close"
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "the close ended the program with status $status"
fi
[ "$stop_by" = close ] || kill -0 "$program_pid" || fail "the program ended"

# A stop changes nothing: no result, and no temporary file beside it.
[ ! -e "$work/run/ddd_new.txt" ] || fail "a result of $(stat -c %s "$work/run/ddd_new.txt") bytes after a stop"
leftover=$(find "$work/run" -mindepth 1 ! -name ddd.txt)
[ -z "$leftover" ] || fail "left beside the result after a stop: $leftover"
echo "stopped with nothing written"

if [ "$stop_by" = close ]; then
  echo "PASS: a long run under Xvfb, stopped by the window manager's close"
  exit 0
fi
python3 "$here/close_window.py" "$main"
status=0
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after its window was closed"
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "closing the window ended the program with status $status"
echo "PASS: a long run under Xvfb, stopped with Escape"
