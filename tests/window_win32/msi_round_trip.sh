#!/usr/bin/env bash
# The .msi under Wine, as an IT department deploys it: `msiexec /i … /qn`
# installs the program for every user (Program Files, a Start-menu entry, one
# entry in "Apps & features" named in Russian), and the installed program
# starts and shows its window; a newer version installed over an older one
# leaves one program; `msiexec /x … /qn` takes away every file and entry.
# Usage: msi_round_trip.sh udalenie-dubley-…-x64.msi BUILD   (BUILD: the
# Windows build folder, whose files make the older version's package.)
set -euo pipefail
package=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d)
started_pid=
source "$(dirname "$0")/wine_session.sh"
programs=$(folder_of ProgramW6432)/udalenie-dubley
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The entries in "Apps & features" that are this program's, by publisher,
# and the display names and versions of them (regedit writes UTF-16).
entries() { wine reg query "$uninstall" /s 2>/dev/null | grep -c 'Publisher.*The Udalenie Dubley developers' || true; }
entry_value() {
  wine regedit /e 'C:\entries.reg' "HKEY_LOCAL_MACHINE${uninstall#HKLM}" >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$(unix_path 'C:\entries.reg')" | tr -d '\r' | python3 -c '
import re, sys
for block in re.split(r"\n(?=\[)", sys.stdin.read()):
    if "The Udalenie Dubley developers" in block:
        found = re.search(r"^\"%s\"=\"(.*)\"$" % sys.argv[1], block, re.M)
        if found: print(found.group(1))' "$1"
}
# Wine keeps the menu entries of an install for everyone in the user's own
# folder: the entry is looked for in both.
menu_entries() {
  find "$(folder_of ProgramData)/Microsoft/Windows/Start Menu/Programs" \
       "$(folder_of APPDATA)/Microsoft/Windows/Start Menu/Programs" -name 'Удаление дублей.lnk' 2>/dev/null
}
[ ! -e "$programs" ] || fail "already installed in $programs"

# The package installs for every user of the machine, with no question.
[ "$(msiinfo export "$package" Property | tr -d '\r' | awk -F'\t' '$1=="ALLUSERS"{print $2}')" = 1 ] ||
  fail "the package does not install for every user"

# The menu entry starts the program in the documents of whoever starts it:
# its working folder is a property that holds the folder as the shell finds
# it then. (Wine takes that column for a folder of the package and leaves the
# installed entry without one, so the package's tables are read here.)
working_property=$(msiinfo export "$package" Shortcut | tr -d '\r' | awk -F'\t' '$1=="menuEntry"{print $12}')
[ "$(msiinfo export "$package" Property | tr -d '\r' | awk -F'\t' -v p="$working_property" '$1==p{print $2}')" = \
  '%USERPROFILE%\Documents' ] || fail "the menu entry's working folder is \"$working_property\""

# An older version first, made from the same files with the same upgrade code.
older=$work/older.msi
bash "$(dirname "$0")/../../packaging/windows/build-msi.sh" 0.9.0 "$build/src/window_win32/udalenie-dubley.exe" \
  "$build/packaging/windows/readme.txt" "$build/packaging/windows/LICENSE.txt" \
  "$build/src/window_win32/udalenie-dubley.ico" "$older"
wine msiexec /i "$older" /qn || fail "msiexec /i of the older version failed"
[ "$(entries)" = 1 ] || fail "after the older version: $(entries) entries"
[ "$(entry_value DisplayVersion)" = 0.9.0 ] || fail "the older version is $(entry_value DisplayVersion)"

wine msiexec /i "$package" /qn || fail "msiexec /i failed"
[ "$(entries)" = 1 ] || fail "after the upgrade: $(entries) entries in Apps & features"
version=$(msiinfo export "$package" Property | tr -d '\r' | awk -F'\t' '$1=="ProductVersion"{print $2}')
[ "$(entry_value DisplayVersion)" = "$version" ] || fail "the entry says version $(entry_value DisplayVersion)"
[ "$(entry_value DisplayName)" = "Удаление дублей" ] || fail "the entry is named \"$(entry_value DisplayName)\""
cmp -s "$programs/udalenie-dubley.exe" "$build/src/window_win32/udalenie-dubley.exe" ||
  fail "no program, or another one, in $programs"
[ -f "$programs/readme.txt" ] && [ -f "$programs/LICENSE.txt" ] || fail "no read-me or licence in $programs"
[ "$(menu_entries | wc -l)" = 1 ] || fail "menu entries: $(menu_entries)"

# The installed program starts and shows its window.
(cd "$work" && exec wine "$programs/udalenie-dubley.exe") &
started_pid=$!
wait_for_windows 1
wine taskkill /f /im udalenie-dubley.exe >/dev/null 2>&1 || kill "$started_pid" 2>/dev/null || true
wait "$started_pid" 2>/dev/null || true
started_pid=

wine msiexec /x "$package" /qn || fail "msiexec /x failed"
[ ! -e "$programs" ] || fail "$programs is still there: $(ls "$programs")"
[ -z "$(menu_entries)" ] || fail "the menu entry is still there"
[ "$(entries)" = 0 ] || fail "the entry in Apps & features is still there"
! wine reg query 'HKLM\Software\org.wpdedup.udalenie_dubley' >/dev/null 2>&1 || fail "the program's key is still there"
echo "PASS: the .msi installed, upgraded, started and removed silently under Wine"
