#!/usr/bin/python3
"""Serves one folder, read-only, whose files can be made to hang: once the
file "armed" exists in the control folder, every stat() and open() of a
file below the top waits until "released" exists there too (at most 20 s,
or the seconds given last, so that a broken test still ends), as on a dead
network mount. Each hung path is noted in "hung" as the wait starts and in
"let go" as it ends. Runs in the foreground until unmounted.

    hanging_mount.py FOLDER MOUNT_POINT CONTROL_FOLDER [SECONDS]
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from passthrough_mount import PassThrough, serve  # noqa: E402


class HangingFolder(PassThrough):
    def __init__(self, folder, control, limit, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = folder
        self.control = control
        self.limit = limit

    def before(self, operation, path):
        if operation not in ("getattr", "open") or path == "/":
            return
        if not os.path.exists(os.path.join(self.control, "armed")):
            return
        with open(os.path.join(self.control, "hung"), "a") as note:
            note.write(path + "\n")
        deadline = time.monotonic() + self.limit
        while not os.path.exists(os.path.join(self.control, "released")) and time.monotonic() < deadline:
            time.sleep(0.02)
        with open(os.path.join(self.control, "let go"), "a") as note:
            note.write(path + "\n")


def main():
    folder, mount_point, control = sys.argv[1], sys.argv[2], sys.argv[3]
    limit = float(sys.argv[4]) if len(sys.argv) > 4 else 20
    # No caching of names or attributes: every stat() comes here.
    serve(HangingFolder(os.path.abspath(folder), os.path.abspath(control), limit, dash_s_do="setsingle"), mount_point,
          "ro,direct_io,entry_timeout=0,attr_timeout=0,negative_timeout=0")


if __name__ == "__main__":
    main()
