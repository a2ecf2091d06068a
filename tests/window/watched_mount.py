#!/usr/bin/python3
"""Serves one folder, read-only, over FUSE and notes the thread that asks
for each request: a line "THREAD_ID OPERATION PATH" per request in the log
file. With no kernel caching, every lookup of the folder's files reaches it.
Runs in the foreground until unmounted.

    watched_mount.py FOLDER MOUNT_POINT LOG_FILE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from passthrough_mount import PassThrough, serve  # noqa: E402


class WatchedFolder(PassThrough):
    def __init__(self, folder, log, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = folder
        self.log = log

    def before(self, operation, path):
        # The kernel's "pid" of a request is the asking thread's id.
        self.log.write("%d %s %s\n" % (self.GetContext()["pid"], operation, path))
        self.log.flush()


def main():
    folder, mount_point, log_path = sys.argv[1:4]
    with open(log_path, "a") as log:
        serve(WatchedFolder(os.path.abspath(folder), log, dash_s_do="setsingle"), mount_point,
              "ro,attr_timeout=0,entry_timeout=0,negative_timeout=0")


if __name__ == "__main__":
    main()
