#!/usr/bin/env bash
# Runs the Windows cases of the core suite once more under Wine as an
# ordinary user: Wine run by root writes read-only files, so the read-only
# case proves nothing there. The user gets a Wine prefix of its own (Wine
# takes only a prefix its user owns); the binary is copied to a folder the
# user can read.
set -euo pipefail
binary=$1
source "$(dirname "$0")/test_user.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/duplicates-unprivileged-wine-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$binary" "$scratch/removal_tests.exe"
mkdir "$scratch/home"
chmod 755 "$scratch" "$scratch/removal_tests.exe"
chown "$user" "$scratch/home"
cd "$scratch"
as_user() {
  runuser -u "$user" -- env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/home" LANG=C.UTF-8 \
    DUPLICATES_SKIP_LOG="$scratch/home/skips" DUPLICATES_SKIP_LABEL=removal_tests_unprivileged_wine \
    WINEPREFIX="$scratch/home/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}
as_user wineboot --init >/dev/null 2>&1
as_user wineserver --wait
status=0
as_user wine "$scratch/removal_tests.exe" --gtest_brief=1 --gtest_filter="${GTEST_FILTER_OVERRIDE:-Windows*:Attributes/*:Files/*}" || status=$?
# The prefix's server saves it as it ends; only then does the folder go.
as_user wineserver --wait
if [ -n "${DUPLICATES_SKIP_LOG:-}" ] && [ -f "$scratch/home/skips" ]; then
  cat "$scratch/home/skips" >>"$DUPLICATES_SKIP_LOG"
fi
exit $status
