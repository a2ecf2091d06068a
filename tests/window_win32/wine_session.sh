# Sourced by the Windows stage's scripts that run programs under Wine in an
# X session: after `work` (a folder of the script's own) and the script's
# `started_pid` (a program to end, or empty) are set. A prefix of its own
# unless WINEPREFIX names one, the X server started, everything ended and
# removed on exit; Windows' folders as Linux paths.
x_wait_tenths=600  # Wine's first start in a new prefix is slow
source "$(dirname "${BASH_SOURCE[0]}")/../window/x11_session.sh"
own_prefix=false
end_wine_session() {
  [ -n "$started_pid" ] && kill "$started_pid" 2>/dev/null || true
  stop_x_session
  if $own_prefix; then wineserver -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap end_wine_session EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -n "${WINEPREFIX:-}" ] || { export WINEPREFIX="$work/prefix"; own_prefix=true; }
# Before Wine's first program: its desktop takes the display it starts with.
start_x_server "$work/display"

unix_path() { winepath -u "$1" 2>/dev/null; }
folder_of() { unix_path "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
