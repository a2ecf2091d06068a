#!/usr/bin/env bash
# The packages made with a code-signing certificate: a throw-away authority,
# a code-signing certificate it issued and a time-stamping authority of its
# own, served on this machine. The program (in the zip), the installer, the
# uninstaller it installs and the .msi each carry a signature and a
# timestamp that verify against those authorities, and not against another
# one; without a certificate nothing is signed.
# Usage: signing_test.sh BUILD   (BUILD: the Windows build folder)
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
own_prefix=false
stamper=
cleanup() {
  [ -n "$stamper" ] && kill "$stamper" 2>/dev/null || true
  if $own_prefix; then wineserver -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -n "${WINEPREFIX:-}" ] || { export WINEPREFIX="$work/prefix"; own_prefix=true; }

authority() {  # NAME USAGE ISSUER: a key and a certificate, issued by ISSUER or self-signed
  local name=$1 usage=$2 issuer=${3:-}
  openssl req -new -newkey rsa:2048 -nodes -keyout "$work/$name.key" -subj "/CN=Udalenie test $name" \
    -out "$work/$name.csr" 2>/dev/null
  printf '%s\n' "$usage" >"$work/$name.ext"
  if [ -z "$issuer" ]; then
    openssl x509 -req -in "$work/$name.csr" -signkey "$work/$name.key" -days 30 -extfile "$work/$name.ext" \
      -out "$work/$name.pem" 2>/dev/null
  else
    openssl x509 -req -in "$work/$name.csr" -CA "$work/$issuer.pem" -CAkey "$work/$issuer.key" -CAcreateserial \
      -days 30 -extfile "$work/$name.ext" -out "$work/$name.pem" 2>/dev/null
  fi
}
authority ca 'basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign'
authority signer 'basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning' ca
authority tsa-ca 'basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign'
authority tsa 'basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=critical,timeStamping' tsa-ca
authority stranger 'basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign'
cat "$work/signer.pem" "$work/ca.pem" >"$work/signer-chain.pem"
cat "$work/tsa.pem" "$work/tsa-ca.pem" >"$work/tsa-chain.pem"

# The time-stamping authority as a server on this machine, as signing asks one.
echo 01 >"$work/tsa-serial"
cat >"$work/tsa.cnf" <<CONFIG
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = $work/tsa-serial
crypto_device = builtin
signer_cert = $work/tsa.pem
certs = $work/tsa-chain.pem
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CONFIG
python3 "$here/timestamp_server.py" "$work/tsa.cnf" "$work/tsa-port" &
stamper=$!
for _ in $(seq 100); do [ -s "$work/tsa-port" ] && break; sleep 0.1; done
[ -s "$work/tsa-port" ] || fail "the time-stamping server did not start"

program=$build/src/window_win32/udalenie-dubley.exe
make_packages() {
  bash "$here/../../packaging/windows/make-packages.sh" 1.0.0 "$program" "$build/src/window_win32/udalenie-dubley.ico" \
    "$build/packaging/windows/readme.txt" "$build/packaging/windows/LICENSE.txt" "$1" >"$work/make.log"
}
verifies() {  # FILE [CA]: the signature and its timestamp verify
  osslsigncode verify -CAfile "$work/${2:-ca}.pem" -TSA-CAfile "$work/tsa-ca.pem" -in "$1" >"$work/verify.log" 2>&1
}
signed() { osslsigncode extract-signature -in "$1" -out "$work/extracted.p7" >/dev/null 2>&1; }

# Without a certificate: nothing signed, and the build says so.
make_packages "$work/unsigned"
grep -q 'left unsigned' "$work/make.log" || fail "an unsigned build does not say so: $(cat "$work/make.log")"
for file in "$work"/unsigned/*-setup.exe "$work"/unsigned/*.msi; do
  ! signed "$file" || fail "$(basename "$file") is signed without a certificate"
done

UDALENIE_SIGN_CERT=$work/signer-chain.pem UDALENIE_SIGN_KEY=$work/signer.key \
  UDALENIE_SIGN_TIMESTAMP_URL=http://127.0.0.1:$(cat "$work/tsa-port")/ make_packages "$work/signed"
(cd "$work" && python3 -m zipfile -e signed/*.zip zipped)
for file in "$work/zipped/udalenie-dubley.exe" "$work"/signed/*-setup.exe "$work"/signed/*.msi; do
  verifies "$file" || fail "$(basename "$file") does not verify: $(cat "$work/verify.log")"
  grep -q 'Timestamp Server Signature verification: ok' "$work/verify.log" ||
    fail "$(basename "$file") has no valid timestamp: $(cat "$work/verify.log")"
  ! verifies "$file" stranger || fail "$(basename "$file") verifies against an authority that never signed it"
done

# The uninstaller is written by the installer: installed, it is signed too.
[ -d "$WINEPREFIX/drive_c" ] || { wineboot --init >/dev/null 2>&1; wineserver --wait; }
folder=$(winepath -u "$(wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)/Programs/udalenie-dubley
wine "$work"/signed/*-setup.exe /S
verifies "$folder/uninstall.exe" || fail "the installed uninstaller does not verify: $(cat "$work/verify.log")"
verifies "$folder/udalenie-dubley.exe" || fail "the installed program does not verify: $(cat "$work/verify.log")"
wine "$folder/uninstall.exe" /S
for _ in $(seq 600); do [ ! -e "$folder" ] && break; sleep 0.1; done
echo "PASS: signed and timestamped with a test certificate, each package and the uninstaller"
