#!/usr/bin/env bash
# Runs the core suite once more as an ordinary user. As root every permission
# check passes, so the read-only and permission cases prove nothing there.
# The binary is copied to a folder the user can read: the build folder may
# sit under a home folder that is closed to others.
set -euo pipefail
binary=$1
shift  # the rest goes to the suite
source "$(dirname "$0")/test_user.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/duplicates-unprivileged-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
name=$(basename "$binary")
cp "$binary" "$scratch/$name"
mkdir "$scratch/tmp"
chmod 755 "$scratch" "$scratch/$name"
# The tools the suite starts as children, likewise (CMake names them).
tools=()
for variable in DUPLICATES_RUN_ONCE DUPLICATES_CALL_SHIM; do
  built=${!variable:-}
  [ -n "$built" ] && [ -f "$built" ] || continue
  cp "$built" "$scratch/$(basename "$built")"
  chmod 755 "$scratch/$(basename "$built")"
  tools+=("$variable=$scratch/$(basename "$built")")
done
chown "$user" "$scratch/tmp"
cd "$scratch"
# The user can't write the test command's list of skips: its own list is
# added to it afterwards.
status=0
runuser -u "$user" -- env -i PATH="$PATH" TMPDIR="$scratch/tmp" HOME="$scratch/tmp" LANG=C.UTF-8 \
  DUPLICATES_SKIP_LOG="$scratch/tmp/skips" DUPLICATES_SKIP_LABEL="${name}_unprivileged" "${tools[@]}" \
  "$scratch/$name" --gtest_brief=1 "$@" || status=$?
if [ -n "${DUPLICATES_SKIP_LOG:-}" ] && [ -f "$scratch/tmp/skips" ]; then
  cat "$scratch/tmp/skips" >>"$DUPLICATES_SKIP_LOG"
fi
exit $status
