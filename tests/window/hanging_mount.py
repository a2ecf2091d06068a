#!/usr/bin/python3
"""Serves one folder, read-only, whose files can be made to hang: once the
file "armed" exists in the control folder, every stat() and open() of a
file below the top waits until "released" exists there too (at most 20 s,
so that a broken test still ends), as on a dead network mount. Runs in the
foreground until unmounted.

    hanging_mount.py FOLDER MOUNT_POINT CONTROL_FOLDER
"""
import errno
import os
import sys
import time

import fuse

fuse.fuse_python_api = (0, 2)


class HangingFolder(fuse.Fuse):
    def __init__(self, folder, control, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.folder = folder
        self.control = control

    def real(self, path):
        return os.path.join(self.folder, path.lstrip("/"))

    def hang(self, path):
        if path == "/" or not os.path.exists(os.path.join(self.control, "armed")):
            return
        with open(os.path.join(self.control, "hung"), "a") as note:
            note.write(path + "\n")
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(self.control, "released")) and time.monotonic() < deadline:
            time.sleep(0.02)

    def getattr(self, path):
        self.hang(path)
        try:
            return os.lstat(self.real(path))
        except OSError as error:
            return -error.errno

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(self.real(path)):
            yield fuse.Direntry(name)

    def open(self, path, flags):
        self.hang(path)
        if flags & (os.O_WRONLY | os.O_RDWR):
            return -errno.EROFS
        return 0

    def read(self, path, size, offset):
        with open(self.real(path), "rb") as file:
            file.seek(offset)
            return file.read(size)


def main():
    folder, mount_point, control = sys.argv[1], sys.argv[2], sys.argv[3]
    server = HangingFolder(os.path.abspath(folder), os.path.abspath(control), dash_s_do="setsingle")
    # No caching of names or attributes: every stat() comes here.
    server.parse(["-f", "-s", "-o", "ro,direct_io,entry_timeout=0,attr_timeout=0,negative_timeout=0", mount_point],
                 errex=1)
    server.main()


if __name__ == "__main__":
    main()
