#!/usr/bin/env bash
# The Windows program under Wine in a real X session (Xvfb), driven with
# xdotool: the title and the client area, Escape on the overwrite question
# (the old result stays), a click on "УДАЛЕНИЕ", Да to the question, OK to
# the summary, the result checked on disk byte for byte, a source chosen in
# the file dialog (Ctrl+O), then a missing source: the failure report, and
# the program ends with status 1. Last, the client area at 144 DPI.
# Usage: end_to_end_wine.sh udalenie-dubley.exe   (WINEPREFIX: a prefix to
# use; without one the script makes its own and removes it.)
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
x_wait_tenths=600  # Wine's first start in a new prefix is slow
source "$(dirname "$0")/../window/x11_session.sh"
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$work/prefix"
fi

click_button() { xdotool mousemove --sync $((X + 96 + 60)) $((Y + 120 + 12)) click 1; }

source_bytes='H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n'
printf "$source_bytes" > "$work/ddd.txt"
printf 'old result' > "$work/ddd_new.txt"

start_x_server "$work/display"

(cd "$work" && exec wine "$program") &
program_pid=$!
wait_for_windows 1
main=$(newest_window)
# With no window manager, Wine's X window is the client area: 4725 x 2505
# twips at 96 DPI. The frame Wine counts around it is centred on the screen.
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" -eq 315 ] && [ "$HEIGHT" -eq 167 ] || fail "client area is ${WIDTH}x${HEIGHT}, not 315x167"
[ $(( (X + WIDTH / 2 - 512) ** 2 )) -le 4 ] || fail "window at $X,$Y is not centred across"
[ "$Y" -ge $((384 - HEIGHT / 2)) ] && [ "$Y" -le $((384 - HEIGHT / 2 + 40)) ] || fail "window at $X,$Y is not centred"

# The button: left 1440, top 1800, 1812 x 372 twips; click its middle. The
# question comes; Escape answers "Нет": nothing is written.
click_button
wait_for_windows 2
question=$(newest_window)
press_until_gone "$question" Escape
[ "$(cat "$work/ddd_new.txt")" = "old result" ] || fail "Escape on the question changed the result"

# Again: Да is the default button. The summary comes after the question has
# closed; until then the question itself may still be listed.
click_button
wait_for_windows 2
question=$(newest_window)
press_until_gone "$question" Return
wait_for_windows 2
summary=$(newest_window)
[ "$summary" != "$main" ] || fail "no summary box"
press_until_gone "$summary" Return

expected=$(printf 'H\r\nWP,1,a,b,c,\r\nWP,3,a,b,d,\r\n' | od -An -tx1)
actual=$(od -An -tx1 "$work/ddd_new.txt")
[ "$expected" = "$actual" ] || fail "result differs: $actual"
cmp -s <(printf "$source_bytes") "$work/ddd.txt" || fail "the source changed"
kill -0 "$program_pid" || fail "the program ended"

# Ctrl+O in the source field: the file dialog, in the field's folder; the
# name typed there becomes the field's path, and the next run reads it.
printf 'H2\r\nWP,9,x,y,z,\r\nWP,8,x,y,z,\r\n' > "$work/other.txt"
xdotool mousemove --sync $((X + 120 + 40)) $((Y + 16 + 12)) click 1
xdotool key ctrl+o
for _ in $(seq 600); do
  chooser=$(xdotool search --onlyvisible --name '^Выбрать исходный файл$' 2>/dev/null | head -n 1 || true)
  [ -n "$chooser" ] && break
  sleep 0.1
done
[ -n "$chooser" ] || fail "Ctrl+O brought no file dialog"
xdotool windowfocus --sync "$chooser" type --delay 20 other.txt
for attempt in $(seq 600); do
  xdotool search --onlyvisible --name '^Выбрать исходный файл$' >/dev/null 2>&1 || break
  [ $((attempt % 20)) -eq 1 ] && { xdotool windowfocus --sync "$chooser" key Return 2>/dev/null || true; }
  sleep 0.1
done
click_button
wait_for_windows 2
question=$(newest_window)
press_until_gone "$question" Return
wait_for_windows 2
press_until_gone "$(newest_window)" Return
[ "$(od -An -tx1 "$work/ddd_new.txt")" = "$(printf 'H2\r\nWP,9,x,y,z,\r\n' | od -An -tx1)" ] ||
  fail "the chosen source was not the one read: $(od -c "$work/ddd_new.txt")"

# A missing source: the failure report, and after it the end, with status 1.
rm "$work/other.txt"
click_button
wait_for_windows 2
report=$(newest_window)
press_until_gone "$report" Return
status=0
for _ in $(seq 600); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 1 ] || fail "after the failure report the program ended with status $status, not 1"
# At 144 DPI (Windows' 150 %) the same twips make a larger client area:
# 4725 x 2505 twips are 472.5 x 250.5 pixels, rounded halves up.
desktop='HKCU\Control Panel\Desktop'
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
(cd "$work" && exec wine "$program") &
program_pid=$!
wait_for_windows 1
eval "$(xdotool getwindowgeometry --shell "$(newest_window)")"
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
[ "$WIDTH" -eq 473 ] && [ "$HEIGHT" -eq 251 ] || fail "client area at 144 DPI is ${WIDTH}x${HEIGHT}, not 473x251"
echo "PASS: end to end under Wine and Xvfb"
