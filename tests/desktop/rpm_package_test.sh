#!/usr/bin/env bash
# cpack -G RPM: a conventionally named package that holds exactly the
# program, the desktop files, the licence, history and manual page (no shared
# folder among them, only its own documentation folder), under the MIT
# licence; requires Qt's libraries as rpmbuild found them and the window's
# font.
set -euo pipefail
build=$1 app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
(cd "$work" && cpack -G RPM --config "$build/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/*.rpm)
name=$(basename "$package")
# name-version-release.arch.rpm
[[ $name =~ ^udalenie-dubley-[0-9]+\.[0-9]+\.[0-9]+-[0-9]+\.[a-z0-9_]+\.rpm$ ]] || fail "unconventional name: $name"
[ "$(rpm -qp --qf '%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm' "$package")" = "$name" ] ||
  fail "the name does not match the package's own tags: $name"

expected=$(printf '%s\n' /usr/bin/udalenie-dubley \
                         /usr/share/applications/$app_id.desktop \
                         /usr/share/icons/hicolor/128x128/apps/$app_id.png \
                         /usr/share/icons/hicolor/16x16/apps/$app_id.png \
                         /usr/share/icons/hicolor/24x24/apps/$app_id.png \
                         /usr/share/icons/hicolor/32x32/apps/$app_id.png \
                         /usr/share/icons/hicolor/48x48/apps/$app_id.png \
                         /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
                         /usr/share/doc/udalenie-dubley \
                         /usr/share/doc/udalenie-dubley/copyright \
                         /usr/share/doc/udalenie-dubley/changelog.Debian.gz \
                         /usr/share/man/man1/udalenie-dubley.1.gz \
                         /usr/share/man/ru/man1/udalenie-dubley.1.gz \
                         /usr/share/metainfo/$app_id.metainfo.xml | sort)
owned=$(rpm -qlp "$package" | sort)
[ "$owned" = "$expected" ] || fail "the package owns: $owned"

requires=$(rpm -qpR "$package")
grep -q '^libQt6Widgets\.so\.6' <<<"$requires" || fail "no requirement on Qt Widgets: $requires"
grep -qx 'font(liberationsans)' <<<"$requires" || fail "no requirement on the window's font: $requires"
[ "$(rpm -qp --qf '%{LICENSE}' "$package")" = MIT ] || fail "licence: $(rpm -qp --qf '%{LICENSE}' "$package")"
echo "PASS: $name"
