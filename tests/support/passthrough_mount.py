"""One folder served over FUSE as it is: the base of the test mounts, each of
which changes one thing (a failing call, a slow read, a hang, a log). Read-
only unless made writable; every call goes to the folder itself."""
import errno
import os

import fuse

fuse.fuse_python_api = (0, 2)


class PassThrough(fuse.Fuse):
    writable = False

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = "/"

    def real(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    # Hooks for the mounts built on this one.
    def before(self, operation, path):
        pass

    def read_bytes(self, path, size, offset):
        with open(self.real(path), "rb") as file:
            file.seek(offset)
            return file.read(size)

    def getattr(self, path):
        self.before("getattr", path)
        try:
            return os.lstat(self.real(path))
        except OSError as error:
            return -error.errno

    def readdir(self, path, offset):
        self.before("readdir", path)
        for name in [".", ".."] + os.listdir(self.real(path)):
            yield fuse.Direntry(name)

    def statfs(self):
        return os.statvfs(self.root)

    def access(self, path, mode):
        if not os.access(self.real(path), mode):
            return -errno.EACCES

    def open(self, path, flags):
        self.before("open", path)
        if not self.writable:
            return -errno.EROFS if flags & (os.O_WRONLY | os.O_RDWR) else 0
        os.close(os.open(self.real(path), flags & ~(os.O_CREAT | os.O_EXCL | os.O_TRUNC)))

    def read(self, path, size, offset):
        self.before("read", path)
        return self.read_bytes(path, size, offset)

    def flush(self, path):
        return 0

    def release(self, path, flags):
        return 0


class WritablePassThrough(PassThrough):
    writable = True

    def mknod(self, path, mode, dev):
        os.mknod(self.real(path), mode, dev)

    def create(self, path, flags, mode):
        os.close(os.open(self.real(path), flags | os.O_CREAT, mode))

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

    # Also what FUSE itself asks for when a file still open loses its name:
    # it hides the file under ".fuse_hidden…" until the last close.
    def rename(self, old, new):
        os.rename(self.real(old), self.real(new))

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def utimens(self, path, accessed, modified):
        os.utime(self.real(path), ns=(accessed.tv_sec * 10**9 + accessed.tv_nsec,
                                      modified.tv_sec * 10**9 + modified.tv_nsec))

    def fsync(self, path, datasync):
        return 0


def serve(server, mount_point, options):
    """Runs `server` in the foreground on `mount_point` until unmounted."""
    server.parse(["-f", "-s", "-o", options, mount_point], errex=1)
    server.main()
