#!/usr/bin/env bash
# Runs a command in an X session of its own (Xvfb), gone afterwards.
set -euo pipefail
work=$(mktemp -d)
source "$(dirname "$0")/../window/x11_session.sh"
trap 'stop_x_session; rm -rf "$work"' EXIT
start_x_server "$work/display"
"$@"
