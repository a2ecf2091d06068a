#!/usr/bin/env bash
# Where the built program's message boxes come up in a real X session: over
# the main window, centred on it, with the window manager's title bar on the
# screen. The overwrite question, the summary after it and the failure report
# for a missing source, each with the main window active (the button clicked)
# and with it inactive (another client's window in front, the button pressed
# by a key sent to the main window).
# Usage: message_box_place_x11.sh PROGRAM openbox|none
# Skips (status 77) where openbox is asked for and not installed.
set -euo pipefail
program=$(realpath "$1")
manager=$2
here=$(dirname "$(realpath "$0")")
source "$here/x11_session.sh"
work=$(mktemp -d)
wm_pid= other_pid=
cleanup() {
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$manager" = openbox ]; then
  command -v openbox >/dev/null || skip "no window manager (package openbox)"
  command -v wmctrl >/dev/null || skip "no wmctrl"
fi

# Without them no box could be measured and every check would pass.
for tool in xwininfo xprop xdotool; do
  command -v "$tool" >/dev/null || fail "no $tool (packages x11-utils, xdotool)"
done

start_x_server "$work/display"
if [ "$manager" = openbox ]; then
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
  wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start: $(cat "$work/wm.log")"
fi

# "name: left top width height" of a window's client area on the screen, and
# the window manager's frame around it ("0 0 0 0" without one).
client_area() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                           /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
frame_extents() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ',')
  echo "${extents:-0 0 0 0}"
}
# The box $2 (what it is: $1) stands centred over the main window $3, to the
# pixel (its frame, like the window's, the same on every side but the top);
# under a window manager it is framed, the frame's top (the title bar) on the
# screen.
check_box() {
  local what=$1 box=$2 main=$3 bx by bw bh mx my mw mh left right top bottom
  [ -n "$box" ] || fail "$what: no box"
  read -r bx by bw bh <<<"$(client_area "$box")"
  read -r mx my mw mh <<<"$(client_area "$main")"
  [ -n "$bh" ] && [ -n "$mh" ] || fail "$what: the box or the main window could not be measured"
  read -r left right top bottom <<<"$(frame_extents "$box")"
  echo "$what: ${bw}x${bh} at $bx,$by, frame $left $right $top $bottom; main window ${mw}x${mh} at $mx,$my"
  local across=$(((bx + bw / 2) - (mx + mw / 2))) down=$(((by + bh / 2) - (my + mh / 2)))
  if [ "$manager" = openbox ]; then
    [ "$top" -gt 0 ] || fail "$what: no title bar"
    [ $((by - top)) -ge 0 ] && [ $((bx - left)) -ge 0 ] || fail "$what: its title bar is off the screen"
  fi
  [ "${across#-}" -le 2 ] || fail "$what: not centred across the main window (off by $across px)"
  [ "${down#-}" -le 2 ] || fail "$what: not centred on the main window (its middle $down px below the window's)"
}
newest_other_than() { { windows_titled | grep -vx -e "$1" -e "${2:-none}" || true; } | tail -n 1; }
# The box that comes up over the main window (other than $1, if given);
# empty if none comes.
next_box() {
  local box
  for _ in $(seq "$x_wait_tenths"); do
    box=$(newest_other_than "$main" "${other:-none}")
    [ -n "$box" ] && [ "$box" != "${1:-}" ] && break
    box=
    sleep 0.1
  done
  echo "$box"
}

for activity in active inactive; do
  folder=$work/$activity
  mkdir "$folder"
  printf 'H\r\nWP,1,a,b,c,\r\n' > "$folder/ddd.txt"
  printf 'old result' > "$folder/ddd_new.txt"
  shown=$(windows_titled | wc -l)
  (cd "$folder" && exec "$program") &
  program_pid=$!
  wait_for_windows $((shown + 1))
  main=$(newest_other_than "${other:-none}")
  [ -n "$main" ] || fail "no main window"
  press() {
    if [ "$activity" = active ]; then
      xdotool mousemove --sync --window "$main" $((96 + 60)) $((120 + 12)) click 1   # "УДАЛЕНИЕ"
    else
      # The focus on the button (the fourth stop, where it stays after a
      # run), then another window in front: a second instance of the
      # program, as another client.
      [ "$1" = first ] && { timeout 5 xdotool windowfocus --sync "$main" key Tab Tab Tab || true; }
      if [ -z "${other:-}" ]; then
        (cd "$work" && exec "$program") &
        other_pid=$!
        wait_for_windows $((shown + 2))
        other=$(newest_other_than "$main")
      fi
      timeout 5 xdotool windowactivate --sync "$other" 2>/dev/null || timeout 5 xdotool windowfocus --sync "$other"
      [ "$(xdotool getactivewindow 2>/dev/null || xdotool getwindowfocus)" != "$main" ] ||
        fail "the main window stayed active"
      xdotool key --window "$main" space
    fi
  }
  press first
  question=$(next_box)
  sleep 0.3  # a box moved after it is shown moves at once
  check_box "$activity, the question" "$question" "$main"
  press_until_gone "$question" Return
  summary=$(next_box "$question")
  sleep 0.3
  check_box "$activity, the summary" "$summary" "$main"
  press_until_gone "$summary" Return

  rm "$folder/ddd.txt"
  # A key sent to the inactive main window just after the summary closed can
  # be lost while the window manager still hands the focus about: pressed
  # again until the report comes (one press brings it up in well under 5 s).
  report=
  for _ in 1 2 3; do
    press again
    report=$(x_wait_tenths=50 next_box)
    [ -n "$report" ] && break
  done
  sleep 0.3
  check_box "$activity, the missing source" "$report" "$main"
  press_until_gone "$report" Return
  # The failure report ends the program: its window goes.
  for _ in $(seq "$x_wait_tenths"); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after the failure report"
  program_pid=
  wait_until_gone "$main"
done
echo "PASS: message boxes over the main window ($manager)"
