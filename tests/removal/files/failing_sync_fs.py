#!/usr/bin/python3
# A pass-through FUSE file system over one folder whose fsync always fails
# with EIO, as a disk fails that can't write back what it took in; with
# fail=read its reads fail instead, as a flaky network share's do:
#
#   failing_sync_fs.py MOUNTPOINT -o root=FOLDER[,fail=read]   (unmount: fusermount -u)
import errno
import os

import fuse

fuse.fuse_python_api = (0, 2)


class FailingSync(fuse.Fuse):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = "/"
        self.fail = "fsync"

    def real(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path):
        return os.lstat(self.real(path))

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(self.real(path)):
            yield fuse.Direntry(name)

    def statfs(self):
        return os.statvfs(self.root)

    def access(self, path, mode):
        if not os.access(self.real(path), mode):
            return -errno.EACCES

    def mknod(self, path, mode, dev):
        os.mknod(self.real(path), mode, dev)

    def create(self, path, flags, mode):
        os.close(os.open(self.real(path), flags | os.O_CREAT, mode))

    def open(self, path, flags):
        os.close(os.open(self.real(path), flags & ~(os.O_CREAT | os.O_EXCL | os.O_TRUNC)))

    def read(self, path, size, offset):
        if self.fail == "read":
            return -errno.EIO
        with open(self.real(path), "rb") as file:
            file.seek(offset)
            return file.read(size)

    def write(self, path, data, offset):
        fd = os.open(self.real(path), os.O_WRONLY)
        try:
            return os.pwrite(fd, data, offset)
        finally:
            os.close(fd)

    def truncate(self, path, size):
        os.truncate(self.real(path), size)

    def unlink(self, path):
        os.unlink(self.real(path))

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def utimens(self, path, accessed, modified):
        os.utime(self.real(path), ns=(accessed.tv_sec * 10**9 + accessed.tv_nsec,
                                      modified.tv_sec * 10**9 + modified.tv_nsec))

    def flush(self, path):
        return 0

    def release(self, path, flags):
        return 0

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
