# Sourced by the X end-to-end scripts (the Wine one too): a private X server
# (Xvfb), and the ways to find the program's windows and wait for them.
# Every wait is a bound for a loaded machine (30 s; a script may set
# x_wait_tenths before sourcing this), not a speed the tests expect.
xvfb_pid= program_pid=
x_wait_tenths=${x_wait_tenths:-300}
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
# xdotool reads the windows' titles in the locale's character set: under a
# plain C locale (a bare container, a runner without LANG) no Cyrillic title
# would ever match.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

windows_titled() { xdotool search --onlyvisible --name '^Удаление дублей$' 2>/dev/null || true; }
# Until at least $1 windows titled like the program are on the screen.
wait_for_windows() {
  for _ in $(seq "$x_wait_tenths"); do
    [ "$(windows_titled | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "expected $1 window(s), saw: $(windows_titled | wc -l)"
}
newest_window() { windows_titled | tail -n 1; }
wait_until_gone() {
  for _ in $(seq "$x_wait_tenths"); do
    windows_titled | grep -qx "$1" || return 0
    sleep 0.1
  done
  fail "window $1 stayed open"
}
# Presses key $2 in window $1 until it is gone from the screen: a key that
# reaches a box before it takes input is lost, so it is sent again.
press_until_gone() {
  for attempt in $(seq "$x_wait_tenths"); do
    windows_titled | grep -qx "$1" || return 0
    if [ $((attempt % 20)) -eq 1 ]; then
      # --sync waits for the focus without end where it never comes.
      timeout 2 xdotool windowfocus --sync "$1" key "$2" 2>/dev/null || true
    fi
    sleep 0.1
  done
  fail "window $1 stayed open"
}

# Starts Xvfb on a free display (its number written to the file $1) and
# makes it the program's only way to show itself.
start_x_server() {
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$1" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 300); do [ -s "$1" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$1")"
  unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY
}

# The server is waited for: a dying one removes its socket, which would be
# the next test's if that one took the same display number meanwhile.
stop_x_session() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
