#!/usr/bin/python3
"""Serves one folder, read-only, at a fixed byte rate: slow media for the
end-to-end test of a long run. Runs in the foreground until unmounted.

    throttled_mount.py FOLDER MOUNT_POINT BYTES_PER_SECOND
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from passthrough_mount import PassThrough, serve  # noqa: E402


class ThrottledFolder(PassThrough):
    def __init__(self, folder, rate, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = folder
        self.rate = rate

    def read_bytes(self, path, size, offset):
        data = super().read_bytes(path, size, offset)
        time.sleep(len(data) / self.rate)
        return data


def main():
    folder, mount_point, rate = sys.argv[1], sys.argv[2], float(sys.argv[3])
    # direct_io: every read comes here, none from the page cache.
    serve(ThrottledFolder(os.path.abspath(folder), rate, dash_s_do="setsingle"), mount_point, "ro,direct_io")


if __name__ == "__main__":
    main()
