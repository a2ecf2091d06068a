#!/usr/bin/env bash
# Runs a command beside a FUSE folder that can be made to hang
# (tests/window/hanging_mount.py), as a share that stopped answering: the
# Win32 window's hung file steps and its Ctrl+O there, under Wine. The
# command finds the folder in DUPLICATES_HANGING_FOLDER and its control
# folder in DUPLICATES_HANGING_CONTROL (Linux paths); the folder holds a
# source ddd.txt and an old result ddd_new.txt.
# Usage: hanging_folder.sh COMMAND...
set -euo pipefail
here=$(dirname "$0")
source "$here/../support/skip.sh"
[ "$(id -u)" -eq 0 ] || skip "mounting needs root"
[ -e /dev/fuse ] || skip "no /dev/fuse"
/usr/bin/python3 -c 'import fuse' 2>/dev/null || { echo "FAIL: python3-fuse is missing" >&2; exit 1; }

work=$(mktemp -d)
mkdir "$work/data" "$work/mounted" "$work/control"
printf 'H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\n' >"$work/data/ddd.txt"
printf 'old\r\n' >"$work/data/ddd_new.txt"
# Debian's Python, which has python3-fuse. A hang lasts until the test lets
# it go, or two minutes: a broken test still ends.
/usr/bin/python3 "$here/../window/hanging_mount.py" "$work/data" "$work/mounted" "$work/control" 120 &
server=$!
cleanup() {
  touch "$work/control/released"
  umount "$work/mounted" 2>/dev/null || umount -l "$work/mounted" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 300); do
  [ -e "$work/mounted/ddd.txt" ] && break
  kill -0 "$server" 2>/dev/null || { echo "FAIL: the FUSE folder can't be mounted" >&2; exit 1; }
  sleep 0.1
done
[ -e "$work/mounted/ddd.txt" ] || { echo "FAIL: the FUSE folder did not come up" >&2; exit 1; }
DUPLICATES_HANGING_FOLDER=$work/mounted DUPLICATES_HANGING_CONTROL=$work/control "$@"
