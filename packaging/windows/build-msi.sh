#!/usr/bin/env bash
# Builds the .msi from udalenie-dubley.wxs with wixl, then gives its tables
# their Russian texts with msibuild: the database's code page set to
# Windows-1251 first, so that Windows shows them as written.
# Usage: build-msi.sh VERSION PROGRAM README LICENCE ICON OUTPUT
set -euo pipefail
version=$1 program=$2 readme=$3 licence=$4 icon=$5 output=$6
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# wixl takes its files by names relative to the folder it runs in.
cp "$here/udalenie-dubley.wxs" "$stage/"
cp "$program" "$stage/udalenie-dubley.exe"
cp "$readme" "$stage/readme.txt"
cp "$licence" "$stage/LICENSE.txt"
cp "$icon" "$stage/udalenie-dubley.ico"
(cd "$stage" && wixl --arch x64 --define "Version=$version" --output package.msi udalenie-dubley.wxs)

name='Удаление дублей'
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$stage/_ForceCodepage.idt"
msibuild "$stage/package.msi" -i "$stage/_ForceCodepage.idt" \
  -q "UPDATE \`Property\` SET \`Value\` = '$name' WHERE \`Property\` = 'ProductName'" \
  -q "UPDATE \`Shortcut\` SET \`Name\` = 'UDALEN~1|$name' WHERE \`Shortcut\` = 'menuEntry'" \
  -q "UPDATE \`LaunchCondition\` SET \`Description\` = 'Уже установлена более новая версия программы «$name».' WHERE \`Condition\` = 'NOT WIX_DOWNGRADE_DETECTED'"
mkdir -p "$(dirname "$output")"
mv "$stage/package.msi" "$output"
