#!/usr/bin/env bash
# The built program in a real X session (Xvfb), driven with xdotool: a click
# on "УДАЛЕНИЕ", Yes to the overwrite question, OK to the summary, the result
# checked on disk byte for byte, and the window closed.
set -euo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/x11_session.sh"
work=$(mktemp -d)
cleanup() {
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

printf 'H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n' > "$work/ddd.txt"
printf 'old result' > "$work/ddd_new.txt"

start_x_server "$work/display"

(cd "$work" && exec "$program") &
program_pid=$!
wait_for_windows 1
main=$(newest_window)
eval "$(xdotool getwindowgeometry --shell "$main")"
# Centred on the 1024 x 768 screen, client area 315 x 167 pixels.
[ "$WIDTH" -eq 315 ] && [ "$HEIGHT" -eq 167 ] || fail "window is ${WIDTH}x${HEIGHT}"
[ $(( (X + WIDTH / 2 - 512) ** 2 )) -le 4 ] && [ $(( (Y + HEIGHT / 2 - 384) ** 2 )) -le 4 ] ||
  fail "window at $X,$Y is not centred"

# The button: left 1440, top 1800, 1812 x 372 twips; click its middle.
xdotool mousemove --sync $((X + 96 + 60)) $((Y + 120 + 12)) click 1
wait_for_windows 2
question=$(newest_window)
# Yes is the default button. The summary comes after the question has closed;
# until then the question itself may still be listed.
press_until_gone "$question" Return
wait_for_windows 2
summary=$(newest_window)
[ "$summary" != "$main" ] && [ "$summary" != "$question" ] || fail "no summary box"
press_until_gone "$summary" Return

expected=$(printf 'H\r\nWP,1,a,b,c,\r\nWP,3,a,b,d,\r\n' | od -An -tx1)
actual=$(od -An -tx1 "$work/ddd_new.txt")
[ "$expected" = "$actual" ] || fail "result differs: $actual"
cmp -s <(printf 'H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n') "$work/ddd.txt" || fail "the source changed"
kill -0 "$program_pid" || fail "the program ended"

# Closing the window, as a window manager's close button does, ends the
# program with status 0.
python3 "$here/close_window.py" "$main"
status=0
for _ in $(seq "$x_wait_tenths"); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after its window was closed"
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "closing the window ended the program with status $status"
echo "PASS: end to end under Xvfb"
