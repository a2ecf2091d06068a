#!/usr/bin/env bash
# Signs FILE (the program, the installer, its uninstaller or the .msi) in
# place, Authenticode with SHA-256 and a timestamp, where a code-signing
# certificate is given:
#   UDALENIE_SIGN_CERT      the certificate with its chain (PEM or DER)
#   UDALENIE_SIGN_KEY       its private key
#   UDALENIE_SIGN_PASSWORD  the key's password, where it has one
# The timestamp comes from UDALENIE_SIGN_TIMESTAMP_URL, an RFC 3161 server
# (DigiCert's by default; an office's own where the build has no Internet).
# Without a certificate the file is left as it is (make-packages.sh says so).
set -euo pipefail
file=$1
[ -n "${UDALENIE_SIGN_CERT:-}${UDALENIE_SIGN_KEY:-}" ] || exit 0
for given in UDALENIE_SIGN_CERT UDALENIE_SIGN_KEY; do
  [ -r "${!given:-}" ] || { echo "$given names no readable file: ${!given:-}" >&2; exit 1; }
done
arguments=(sign -certs "$UDALENIE_SIGN_CERT" -key "$UDALENIE_SIGN_KEY" -h sha256 -n "Удаление дублей")
arguments+=(-ts "${UDALENIE_SIGN_TIMESTAMP_URL:-http://timestamp.digicert.com}")
signed="$file.signed"
rm -f "$signed"
# The password through a descriptor, never on a command line others can read.
if [ -n "${UDALENIE_SIGN_PASSWORD:-}" ]; then
  osslsigncode "${arguments[@]}" -readpass /dev/stdin -in "$file" -out "$signed" <<<"$UDALENIE_SIGN_PASSWORD" >/dev/null
else
  osslsigncode "${arguments[@]}" -in "$file" -out "$signed" >/dev/null
fi
mv "$signed" "$file"
echo "-- signed: $(basename "$file")"
