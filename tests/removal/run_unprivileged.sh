#!/usr/bin/env bash
# Runs the core suite once more as an ordinary user. As root every permission
# check passes, so the read-only and permission cases prove nothing there.
# The binary is copied to a folder the user can read: the build folder may
# sit under a home folder that is closed to others.
set -euo pipefail
binary=$1
source "$(dirname "$0")/test_user.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/duplicates-unprivileged-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$binary" "$scratch/removal_tests"
mkdir "$scratch/tmp"
chmod 755 "$scratch" "$scratch/removal_tests"
chown "$user" "$scratch/tmp"
cd "$scratch"
runuser -u "$user" -- env -i PATH="$PATH" TMPDIR="$scratch/tmp" HOME="$scratch/tmp" LANG=C.UTF-8 \
  "$scratch/removal_tests" --gtest_brief=1
