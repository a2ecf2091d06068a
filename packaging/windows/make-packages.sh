#!/usr/bin/env bash
# Makes the Windows packages in OUTDIR from the built program: the portable
# zip, the NSIS installer and the .msi, each named
# udalenie-dubley-VERSION-windows-x64 (.zip, -setup.exe, .msi). The program,
# the installer, its uninstaller and the .msi are signed where a certificate
# is given (sign.sh says how).
# Usage: make-packages.sh VERSION PROGRAM ICON README LICENCE OUTDIR
set -euo pipefail
version=$1 program=$2 icon=$3 readme=$4 licence=$5 outdir=$6
here=$(cd "$(dirname "$0")" && pwd)
base=udalenie-dubley-$version-windows-x64
mkdir -p "$outdir"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if [ -z "${UDALENIE_SIGN_CERT:-}${UDALENIE_SIGN_KEY:-}" ]; then
  echo "-- the program and its packages are left unsigned: no UDALENIE_SIGN_CERT and UDALENIE_SIGN_KEY"
fi

# The program as every package carries it: signed before it goes in.
cp "$program" "$stage/udalenie-dubley.exe"
bash "$here/sign.sh" "$stage/udalenie-dubley.exe"
cp "$readme" "$stage/readme.txt"
cp "$licence" "$stage/LICENSE.txt"

rm -f "$outdir/$base.zip"
(cd "$stage" && zip -q -X "$outdir/$base.zip" udalenie-dubley.exe readme.txt LICENSE.txt)

makensis -V2 "-DVERSION=$version" "-DPROGRAM=$stage/udalenie-dubley.exe" "-DREADME=$stage/readme.txt" \
  "-DLICENCE=$stage/LICENSE.txt" "-DICON=$icon" "-DOUTFILE=$outdir/$base-setup.exe" "-DSIGN=$here/sign.sh" \
  "$here/installer.nsi"

bash "$here/build-msi.sh" "$version" "$stage/udalenie-dubley.exe" "$stage/readme.txt" "$stage/LICENSE.txt" "$icon" \
  "$outdir/$base.msi"
bash "$here/sign.sh" "$outdir/$base.msi"
