#!/usr/bin/env bash
# Runs a command in an X session of its own (Xvfb), gone afterwards.
set -euo pipefail
work=$(mktemp -d)
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$work/display" 2>/dev/null &
xvfb_pid=$!
trap '{ kill "$xvfb_pid"; wait "$xvfb_pid"; } 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
"$@"
