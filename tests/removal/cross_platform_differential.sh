#!/usr/bin/env bash
# The Windows build against the Linux build on a few hundred random sources
# made of the pieces that make trouble likely: each result file, and each
# outcome (n, or the kind of failure), byte for byte the same. The Windows
# build runs under Wine.
# Usage: cross_platform_differential.sh LINUX_FILTER_FILES WINDOWS_FILTER_FILES.exe [COUNT]
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
count=${3:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

"$linux" "$work" --make "$count" 20261212
"$linux" "$work" linux
wine "$windows" "$work" windows

fail() { echo "FAIL: $*" >&2; exit 1; }
cmp -s "$work/outcomes.linux" "$work/outcomes.windows" ||
  fail "outcomes differ: $(diff "$work/outcomes.linux" "$work/outcomes.windows" | head -5)"
[ "$(wc -l < "$work/outcomes.linux")" -eq "$count" ] || fail "not every source was run"
for result in "$work"/*.linux; do
  name=$(basename "$result" .linux)
  [ "$name" = outcomes ] && continue
  cmp -s "$result" "$work/$name.windows" || fail "results differ for $name"
done
kinds=$(cut -d' ' -f2 "$work/outcomes.linux" | sort | uniq -c | tr -s ' ' | tr '\n' ';')
echo "PASS: $count sources, the same results and outcomes on Windows as on Linux ($kinds)"
