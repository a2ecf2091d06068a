# Sourced by the scripts that run the core suite once more as an ordinary
# user: makes sure of root, runuser and the user "udalenie-tester", or exits
# with the skip status.
user=udalenie-tester
skip=77
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the suite's own run is already unprivileged"
  exit $skip
fi
command -v runuser >/dev/null || { echo "runuser is missing"; exit $skip; }
if ! id -u "$user" >/dev/null 2>&1; then
  command -v useradd >/dev/null || { echo "useradd is missing"; exit $skip; }
  # The root suite, running beside this one, may make the same user first.
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    id -u "$user" >/dev/null
fi
