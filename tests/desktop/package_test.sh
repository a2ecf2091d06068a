#!/usr/bin/env bash
# cpack -G DEB: the package holds the program, the desktop files, the icons
# of every size, the licence, its history and a manual page, depends on Qt's
# runtime libraries, and lintian finds nothing wrong with it.
set -euo pipefail
build=$1 app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/*.deb)
listing=$(dpkg-deb -c "$package")
for file in ./usr/bin/udalenie-dubley \
            ./usr/share/applications/$app_id.desktop \
            ./usr/share/metainfo/$app_id.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/$app_id.svg \
            ./usr/share/icons/hicolor/128x128/apps/$app_id.png \
            ./usr/share/icons/hicolor/16x16/apps/$app_id.png \
            ./usr/share/icons/hicolor/24x24/apps/$app_id.png \
            ./usr/share/icons/hicolor/32x32/apps/$app_id.png \
            ./usr/share/icons/hicolor/48x48/apps/$app_id.png \
            ./usr/share/doc/udalenie-dubley/copyright \
            ./usr/share/doc/udalenie-dubley/changelog.Debian.gz \
            ./usr/share/man/man1/udalenie-dubley.1.gz \
            ./usr/share/man/ru/man1/udalenie-dubley.1.gz; do
  grep -q " $file\$" <<<"$listing" || { echo "FAIL: $file is not in the package" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$package" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || { echo "FAIL: no dependency on Qt Widgets: $depends" >&2; exit 1; }
# The font the captions are laid out for; Qt's Wayland plugin.
grep -q 'fonts-liberation2' <<<"$depends" || { echo "FAIL: no dependency on the window's font: $depends" >&2; exit 1; }
recommends=$(dpkg-deb -f "$package" Recommends)
grep -q 'qt6-wayland' <<<"$recommends" || { echo "FAIL: qt6-wayland is not recommended: $recommends" >&2; exit 1; }
[ -n "$(dpkg-deb -f "$package" Maintainer)" ] || { echo "FAIL: no maintainer" >&2; exit 1; }
# What a distribution's checks say: no error, and no warning but the one a
# package that was never uploaded to Debian gets (its first changelog entry
# closes no request-for-packaging bug).
if command -v lintian >/dev/null; then
  report=$(lintian --pedantic "$package" 2>/dev/null || true)
  unexpected=$(grep -E '^[EWX]:' <<<"$report" | grep -v 'initial-upload-closes-no-bugs' || true)
  [ -z "$unexpected" ] || { echo "FAIL: lintian: $unexpected" >&2; exit 1; }
  echo "lintian: ${report:-clean}"
else
  echo "FAIL: lintian is missing (package lintian)" >&2
  exit 1
fi
echo "PASS: $(basename "$package")"
