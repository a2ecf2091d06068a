#!/usr/bin/env bash
# The installer under Wine, silently (/S): the program, its read-me, its
# Start-menu entry and its entry in "Apps & features" appear for the current
# user; the uninstaller (/S) takes every one of them away again.
# Usage: installer_round_trip.sh udalenie-dubley-…-setup.exe   (WINEPREFIX:
# a prefix to use; without one the script makes its own and removes it.)
set -euo pipefail
installer=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -n "${WINEPREFIX:-}" ] || export WINEPREFIX="$work/prefix"

unix_path() { winepath -u "$1" 2>/dev/null; }
folder_of() { unix_path "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.wpdedup.udalenie_dubley'
registered() { wine reg query "$key" /v DisplayName >/dev/null 2>&1; }

programs=$(folder_of LOCALAPPDATA)/Programs/udalenie-dubley
shortcut="$(folder_of APPDATA)/Microsoft/Windows/Start Menu/Programs/Удаление дублей.lnk"
[ ! -e "$programs" ] || fail "already installed in $programs"

wine "$installer" /S
[ -f "$programs/udalenie-dubley.exe" ] || fail "no program in $programs"
[ -f "$programs/readme.txt" ] || fail "no read-me in $programs"
[ -f "$programs/LICENSE.txt" ] || fail "no licence in $programs"
[ -f "$programs/uninstall.exe" ] || fail "no uninstaller in $programs"
cmp -s "$programs/udalenie-dubley.exe" "$(dirname "$installer")/../src/window_win32/udalenie-dubley.exe" ||
  fail "the installed program is not the one built"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
registered || fail "no entry in Apps & features"

# The uninstaller copies itself elsewhere and runs from there, so that it can
# delete itself: wait (up to 60 s, a bound for a loaded machine) until it is done.
wine "$programs/uninstall.exe" /S
for _ in $(seq 600); do
  [ ! -e "$programs" ] && [ ! -e "$shortcut" ] && ! registered && break
  sleep 0.1
done
[ ! -e "$programs" ] || fail "$programs is still there: $(ls "$programs")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
! registered || fail "the entry in Apps & features is still there"
echo "PASS: installed and uninstalled silently under Wine"
