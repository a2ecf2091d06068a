# Sourced by the scripts that run the core suite once more as an ordinary
# user: makes sure of root, runuser and the user "udalenie-tester", or exits
# with the skip status.
user=udalenie-tester
source "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
if [ "$(id -u)" -ne 0 ]; then
  skip "not root: the suite's own run is already unprivileged"
fi
command -v runuser >/dev/null || skip "runuser is missing"
if ! id -u "$user" >/dev/null 2>&1; then
  command -v useradd >/dev/null || skip "useradd is missing"
  # The root suite, running beside this one, may make the same user first.
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    id -u "$user" >/dev/null
fi
