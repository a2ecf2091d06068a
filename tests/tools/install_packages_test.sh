#!/usr/bin/env bash
# tools/install-packages while another installation holds apt's lock (the
# desktop's automatic updates): it says so once, in Russian, and waits,
# retrying, instead of stopping with apt's English complaint; any other
# failure of apt ends it at once with apt's own words. apt-get and
# dpkg-query are stand-ins on PATH; nothing is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../../tools/install-packages
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
cat > "$work/bin/dpkg-query" <<'STANDIN'
#!/bin/sh
exit 1
STANDIN
# apt-get: each call is noted; the first $LOCKED calls find the lock held,
# then each call does what $THEN says.
cat > "$work/bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "$*" >> "$CALLS"
count=$(wc -l < "$CALLS")
if [ "$count" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
[ "$THEN" = ok ] && exit 0
echo "E: Unable to locate package no-such-package" >&2
exit 100
STANDIN
chmod +x "$work/bin/"*
# Run as root here, so no sudo; as another user the tool asks sudo, which a
# test can't answer.
[ "$(id -u)" -eq 0 ] || { source "$here/../support/skip.sh"; skip "needs root: as another user the tool asks sudo"; }

run() {  # LOCKED THEN -> output in $work/out, status in $status
  : > "$work/calls"
  status=0
  env PATH="$work/bin:$PATH" CALLS="$work/calls" LOCKED="$1" THEN="$2" APT_LOCK_RETRY_SECONDS=0 \
    bash "$tool" some-package > "$work/out" 2>&1 || status=$?
}

# Held for three tries of the update: one notice, then update and install go through.
run 3 ok
[ "$status" -eq 0 ] || fail "exit $status with the lock let go: $(cat "$work/out")"
waits=$(grep -c 'держит apt: жду' "$work/out" || true)
[ "$waits" -eq 1 ] || fail "the waiting notice shown $waits times: $(cat "$work/out")"
! grep -q 'Could not get lock' "$work/out" || fail "apt's complaint reached the user: $(cat "$work/out")"
[ "$(grep -c ' update' "$work/calls")" -eq 4 ] || fail "update tried $(grep -c ' update' "$work/calls") times"
grep -q ' install .*some-package' "$work/calls" || fail "no install after the wait: $(cat "$work/calls")"

# Another failure: at once, with apt's own words, no waiting.
run 0 broken
[ "$status" -ne 0 ] || fail "a failing apt-get ended with status 0"
grep -q 'Unable to locate package' "$work/out" || fail "apt's reason not shown: $(cat "$work/out")"
! grep -q 'жду' "$work/out" || fail "waited on a failure that is no lock"
[ "$(wc -l < "$work/calls")" -eq 1 ] || fail "apt-get called $(wc -l < "$work/calls") times for one failure"
echo "PASS"
