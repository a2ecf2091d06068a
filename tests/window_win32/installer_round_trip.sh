#!/usr/bin/env bash
# The installer under Wine, silently (/S): the program, its read-me, its
# Start-menu entry and its entry in "Apps & features" appear for the current
# user; the uninstaller (/S) takes every one of them away again, closing the
# program first where it runs. The same for all users (/ALLUSERS), into
# Program Files or the folder /D= names. Shown, the installer's and the uninstaller's
# windows bear Russian titles that read right (in an X session, Xvfb).
# Usage: installer_round_trip.sh udalenie-dubley-…-setup.exe   (WINEPREFIX:
# a prefix to use; without one the script makes its own and removes it.)
set -euo pipefail
installer=$(realpath "$1")
work=$(mktemp -d)
started_pid=
source "$(dirname "$0")/wine_session.sh"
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
started_in=$(python3 "$(dirname "$0")/shortcut_folder.py" "$shortcut")
[ "$(unix_path "$started_in")" = "$(folder_of USERPROFILE)/Documents" ] ||
  fail "the menu entry starts the program in $started_in, not the user's documents"
registered || fail "no entry in Apps & features"

# A window titled $1 appears (the installer's own run, shown).
wait_for_title() {
  for _ in $(seq "$x_wait_tenths"); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "no window titled \"$1\"; titles: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sort -u | tr '\n' '|')"
}
# Escape cancels such a window (the uninstaller's runs as a copy of itself,
# so there is no process of ours to end).
cancel_titled() {
  for attempt in $(seq "$x_wait_tenths"); do
    shown=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -z "$shown" ] && return 0
    if [ $((attempt % 20)) -eq 1 ]; then
      timeout 2 xdotool windowfocus --sync "$shown" key Escape 2>/dev/null || true
    fi
    sleep 0.1
  done
  fail "the window \"$1\" stayed open"
}
# Shown, the pages' titles name the program once, in quotes, and end there
# (the pages' own captions would add a space).
wine "$installer" &
started_pid=$!
wait_for_title "Установка программы «Удаление дублей»"
cancel_titled "Установка программы «Удаление дублей»"
wait "$started_pid" 2>/dev/null || true
wine "$programs/uninstall.exe" &
started_pid=$!
wait_for_title "Удаление программы «Удаление дублей»"
cancel_titled "Удаление программы «Удаление дублей»"
wait "$started_pid" 2>/dev/null || true
started_pid=

# The program running: the uninstaller closes it, and nothing of it is left.
(cd "$work" && exec wine "$programs/udalenie-dubley.exe") &
program_pid=$!
wait_for_windows 1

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
for _ in $(seq "$x_wait_tenths"); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$program_pid" 2>/dev/null || fail "the program still runs after the uninstaller"
program_pid=

# For every user of the machine (/ALLUSERS, silently): into Program Files,
# the menu entry and the uninstall entry the machine's, the entry starting
# the program in the documents of whoever starts it; /S /D= names the folder.
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.wpdedup.udalenie_dubley'
machine_registered() { wine reg query "$machine_key" /v DisplayName >/dev/null 2>&1; }
machine_shortcut="$(folder_of ProgramData)/Microsoft/Windows/Start Menu/Programs/Удаление дублей.lnk"
for place in "" 'C:\Инструменты\udalenie-dubley'; do
  if [ -z "$place" ]; then
    wine "$installer" /S /ALLUSERS
    installed=$(folder_of ProgramW6432)/udalenie-dubley
  else
    wine "$installer" /S /ALLUSERS "/D=$place"
    installed=$(unix_path "$place")
  fi
  [ -f "$installed/udalenie-dubley.exe" ] || fail "no program in $installed"
  [ -f "$machine_shortcut" ] || fail "no Start-menu entry for all users at $machine_shortcut"
  [ "$(python3 "$(dirname "$0")/shortcut_folder.py" "$machine_shortcut")" = '%USERPROFILE%\Documents' ] ||
    fail "the menu entry for all users starts the program in $(python3 "$(dirname "$0")/shortcut_folder.py" "$machine_shortcut")"
  machine_registered || fail "no entry in Apps & features for all users"
  ! registered || fail "an install for all users made the current user's entry"
  wine "$installed/uninstall.exe" /S
  for _ in $(seq 600); do
    [ ! -e "$installed" ] && [ ! -e "$machine_shortcut" ] && ! machine_registered && break
    sleep 0.1
  done
  [ ! -e "$installed" ] || fail "$installed is still there: $(ls "$installed")"
  [ ! -e "$machine_shortcut" ] || fail "the menu entry for all users is still there"
  ! machine_registered || fail "the entry in Apps & features for all users is still there"
done

# Over an older version, silently: one program, one entry, this version.
build=$(dirname "$installer")/..
bash "$(dirname "$0")/../../packaging/windows/make-packages.sh" 0.9.0 "$build/src/window_win32/udalenie-dubley.exe" \
  "$build/src/window_win32/udalenie-dubley.ico" "$build/packaging/windows/readme.txt" \
  "$build/packaging/windows/LICENSE.txt" "$work/older" >/dev/null
wine "$work"/older/*-setup.exe /S
[ "$(wine reg query "$key" /v DisplayVersion 2>/dev/null | awk '/DisplayVersion/{print $3}' | tr -d '\r')" = 0.9.0 ] ||
  fail "the older version did not install"
wine "$installer" /S
version=$(basename "$installer" | sed 's/^udalenie-dubley-\(.*\)-windows-x64-setup\.exe$/\1/')
[ "$(wine reg query "$key" /v DisplayVersion 2>/dev/null | awk '/DisplayVersion/{print $3}' | tr -d '\r')" = "$version" ] ||
  fail "after the upgrade the entry says another version than $version"
[ "$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | grep -c 'udalenie')" = 1 ] ||
  fail "more than one entry after the upgrade"
[ "$(ls "$programs")" = "$(printf '%s\n' LICENSE.txt readme.txt udalenie-dubley.exe uninstall.exe)" ] ||
  fail "after the upgrade $programs holds: $(ls "$programs")"
wine "$programs/uninstall.exe" /S
for _ in $(seq 600); do [ ! -e "$programs" ] && ! registered && break; sleep 0.1; done
[ ! -e "$programs" ] && ! registered || fail "the upgraded program was not removed"
echo "PASS: installed, upgraded and uninstalled silently under Wine, for the user and for all users"
