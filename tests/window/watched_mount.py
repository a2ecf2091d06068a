#!/usr/bin/python3
"""Serves one folder, read-only, over FUSE and notes the thread that asks
for each request: a line "THREAD_ID OPERATION PATH" per request in the log
file. With no kernel caching, every lookup of the folder's files reaches it.
Runs in the foreground until unmounted.

    watched_mount.py FOLDER MOUNT_POINT LOG_FILE
"""
import errno
import os
import sys

import fuse

fuse.fuse_python_api = (0, 2)


class WatchedFolder(fuse.Fuse):
    def __init__(self, folder, log, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.folder = folder
        self.log = log

    def note(self, operation, path):
        # The kernel's "pid" of a request is the asking thread's id.
        self.log.write("%d %s %s\n" % (self.GetContext()["pid"], operation, path))
        self.log.flush()

    def real(self, path):
        return os.path.join(self.folder, path.lstrip("/"))

    def getattr(self, path):
        self.note("getattr", path)
        try:
            return os.lstat(self.real(path))
        except OSError as error:
            return -error.errno

    def readdir(self, path, offset):
        self.note("readdir", path)
        for name in [".", ".."] + os.listdir(self.real(path)):
            yield fuse.Direntry(name)

    def open(self, path, flags):
        self.note("open", path)
        if flags & (os.O_WRONLY | os.O_RDWR):
            return -errno.EROFS
        return 0

    def read(self, path, size, offset):
        self.note("read", path)
        with open(self.real(path), "rb") as file:
            file.seek(offset)
            return file.read(size)


def main():
    folder, mount_point, log_path = sys.argv[1:4]
    with open(log_path, "a") as log:
        server = WatchedFolder(os.path.abspath(folder), log, dash_s_do="setsingle")
        server.parse(["-f", "-s", "-o", "ro,attr_timeout=0,entry_timeout=0,negative_timeout=0", mount_point],
                     errex=1)
        server.main()


if __name__ == "__main__":
    main()
