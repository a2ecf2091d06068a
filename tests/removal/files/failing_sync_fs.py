#!/usr/bin/python3
# A pass-through FUSE file system over one folder whose fsync always fails
# with EIO, as a disk fails that can't write back what it took in; with
# fail=read its reads fail instead, as a flaky network share's do:
#
#   failing_sync_fs.py MOUNTPOINT -o root=FOLDER[,fail=read]   (unmount: fusermount -u)
import errno
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import fuse  # noqa: E402
from passthrough_mount import WritablePassThrough  # noqa: E402


class FailingSync(WritablePassThrough):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.fail = "fsync"

    def read_bytes(self, path, size, offset):
        if self.fail == "read":
            return -errno.EIO
        return super().read_bytes(path, size, offset)

    def fsync(self, path, datasync):
        return -errno.EIO if self.fail == "fsync" else 0


def main():
    server = FailingSync(version="%prog " + fuse.__version__, usage=__doc__, dash_s_do="setsingle")
    server.parser.add_option(mountopt="root", metavar="FOLDER", help="the folder to serve")
    server.parser.add_option(mountopt="fail", metavar="CALL", help="fsync (the default) or read")
    server.parse(values=server, errex=1)
    server.main()


if __name__ == "__main__":
    main()
