# Sourced by the test scripts: skip "reason" says why on standard output,
# records it for the test command (see skip_report.h) and ends the script
# with CTest's skip status.
skip() {
  echo "SKIP: $*"
  if [ -n "${DUPLICATES_SKIP_LOG:-}" ]; then
    printf '%s\t-\t%s\n' "${DUPLICATES_SKIP_LABEL:-$(basename "$0" .sh)}" "$*" >>"$DUPLICATES_SKIP_LOG"
  fi
  exit 77
}
