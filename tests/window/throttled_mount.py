#!/usr/bin/python3
"""Serves one folder, read-only, at a fixed byte rate: slow media for the
end-to-end test of a long run. Runs in the foreground until unmounted.

    throttled_mount.py FOLDER MOUNT_POINT BYTES_PER_SECOND
"""
import errno
import os
import sys
import time

import fuse

fuse.fuse_python_api = (0, 2)


class ThrottledFolder(fuse.Fuse):
    def __init__(self, folder, rate, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.folder = folder
        self.rate = rate

    def real(self, path):
        return os.path.join(self.folder, path.lstrip("/"))

    def getattr(self, path):
        try:
            return os.lstat(self.real(path))
        except OSError as error:
            return -error.errno

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(self.real(path)):
            yield fuse.Direntry(name)

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            return -errno.EROFS
        return 0

    def read(self, path, size, offset):
        with open(self.real(path), "rb") as file:
            file.seek(offset)
            data = file.read(size)
        time.sleep(len(data) / self.rate)
        return data


def main():
    folder, mount_point, rate = sys.argv[1], sys.argv[2], float(sys.argv[3])
    server = ThrottledFolder(os.path.abspath(folder), rate, dash_s_do="setsingle")
    # direct_io: every read comes here, none from the page cache.
    server.parse(["-f", "-s", "-o", "ro,direct_io", mount_point], errex=1)
    server.main()


if __name__ == "__main__":
    main()
