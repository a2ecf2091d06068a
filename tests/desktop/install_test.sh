#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program, the desktop entry, the
# metainfo and both icons are there, and the installed program starts and is
# still running a few seconds later (it has no command line, so a timeout ends it).
set -euo pipefail
build=$1 app_id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/udalenie-dubley \
            share/applications/$app_id.desktop \
            share/metainfo/$app_id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$app_id.svg \
            share/icons/hicolor/128x128/apps/$app_id.png \
            share/doc/udalenie-dubley/copyright \
            share/doc/udalenie-dubley/changelog.Debian.gz \
            share/man/man1/udalenie-dubley.1.gz \
            share/man/ru/man1/udalenie-dubley.1.gz; do
  [ -f "$prefix/$file" ] || { echo "FAIL: $file is not installed" >&2; exit 1; }
done
# The icons drawn for small sizes, each as large as its folder says.
for size in 16 24 32 48 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || { echo "FAIL: no $size px icon" >&2; exit 1; }
  dimensions=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$icon")
  [ "$dimensions" = "$size $size" ] || { echo "FAIL: the $size px icon is $dimensions" >&2; exit 1; }
done
# The licence the metainfo names, and the one in the copyright file.
grep -q '<project_license>MIT</project_license>' "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  { echo "FAIL: the metainfo names another licence" >&2; exit 1; }
grep -qx 'License: MIT' "$prefix/share/doc/udalenie-dubley/copyright" ||
  { echo "FAIL: the copyright file names another licence" >&2; exit 1; }
[ -x "$prefix/bin/udalenie-dubley" ] || { echo "FAIL: the program is not executable" >&2; exit 1; }

status=0
(cd "$prefix" && QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/udalenie-dubley") || status=$?
[ "$status" -eq 124 ] || { echo "FAIL: the installed program ended with status $status" >&2; exit 1; }

# Started from the menu, the program looks for its files in the home folder,
# whatever folder the launcher itself works in ("/" for many): launched as a
# desktop launches an entry, the program's working folder is the home folder.
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
(cd / && HOME=$home PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen \
   gio launch "$prefix/share/applications/$app_id.desktop")
program_pid=
for _ in $(seq 1 600); do
  for pid in $(pgrep -x udalenie-dubley || true); do
    [ "$(readlink "/proc/$pid/exe")" = "$prefix/bin/udalenie-dubley" ] && program_pid=$pid
  done
  [ -n "$program_pid" ] && break
  sleep 0.1
done
[ -n "$program_pid" ] || { echo "FAIL: the menu entry started no program" >&2; exit 1; }
folder=$(readlink "/proc/$program_pid/cwd")
kill "$program_pid"
[ "$folder" = "$home" ] || { echo "FAIL: started from the menu, the program works in $folder, not the home folder" >&2; exit 1; }
echo "PASS: installed and running, from the menu in the home folder"
