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
            share/man/man1/udalenie-dubley.1.gz; do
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
echo "PASS: installed and running"
