// Opening, reading and writing files: POSIX.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "removal/system/posix/retry.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

using posix::lastError;
using posix::retryOnInterrupt;

namespace {

int fdOf(const File& file) noexcept { return static_cast<int>(file.handle()); }

Error openInto(File& file, int fd) noexcept {
    if (fd < 0) return lastError();
    file = File(fd);
    return {};
}

constexpr std::uint64_t inMemorySamples = 64;

// For file systems that refuse a read that must not wait (overlayfs, the
// usual root of a container): the page cache asked through a mapping. The
// kernel answers only for files the process could write; for others it
// says "not at hand", which keeps such a source on one thread.
bool sampledPagesResident(const File& file, std::uint64_t size) noexcept {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || size == 0) return false;
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fdOf(file), 0);
    if (mapping == MAP_FAILED) return false;
    const auto page = static_cast<std::uint64_t>(pageSize);
    bool resident = true;
    for (std::uint64_t k = 0; k < inMemorySamples && resident; ++k) {
        const std::uint64_t offset = size / inMemorySamples * k / page * page;
        unsigned char state = 0;
        resident = ::mincore(static_cast<char*>(mapping) + offset, 1, &state) == 0 && (state & 1) != 0;
    }
    ::munmap(mapping, size);
    return resident;
}

// A file system whose files live in memory only: nothing lies past its cache.
bool inMemoryFileSystem(const File& file) noexcept {
    struct statfs where {};
    return ::fstatfs(fdOf(file), &where) == 0 && (where.f_type == TMPFS_MAGIC || where.f_type == RAMFS_MAGIC);
}

}  // namespace

Error closeFile(File& file) noexcept {
    if (!file.isOpen()) return {};
    // Linux releases the descriptor even when close reports EINTR: never retry.
    return ::close(static_cast<int>(file.release())) == 0 ? Error{} : lastError();
}

Error openForReading(const std::filesystem::path& path, File& file) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    return openInto(file, ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

Error openForWriting(const std::filesystem::path& path, File& file) {
    // Read and write, so that the result's bytes can be compared with the
    // source's; write only when the file may not be read. O_NONBLOCK: a FIFO
    // put in place after a look fails instead of waiting.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    return openInto(file, fd);
}

Error allowWaiting(File& file) noexcept {
    const int flags = ::fcntl(fdOf(file), F_GETFL);
    if (flags == -1 || ::fcntl(fdOf(file), F_SETFL, flags & ~O_NONBLOCK) == -1) return lastError();
    return {};
}

void adviseSequential(File& file) noexcept { (void)::posix_fadvise(fdOf(file), 0, 0, POSIX_FADV_SEQUENTIAL); }

Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    const ssize_t n = retryOnInterrupt([&] { return ::read(fdOf(file), buffer, capacity); });
    if (n < 0) return lastError();
    got = static_cast<std::size_t>(n);
    return {};
}

Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    while (got < capacity) {
        const ssize_t n = retryOnInterrupt(
            [&] { return ::pread(fdOf(file), buffer + got, capacity - got, static_cast<off_t>(offset + got)); });
        if (n < 0) return lastError();
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

Error openUncached(const File& file, File& uncached) {
    struct stat status {};
    if (::fstat(fdOf(file), &status) != 0) return lastError();
    if (!S_ISREG(status.st_mode)) return errorOfKind(ErrorKind::Unsupported);
    // The open file itself, not its name, which may lead elsewhere by now.
    // Telling the cache to forget is not enough: it keeps mapped pages.
    const std::string self = "/proc/self/fd/" + std::to_string(fdOf(file));
    int fd = ::open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0 && errno == EINVAL && inMemoryFileSystem(file)) fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    return openInto(uncached, fd);
}

bool bytesInMemory(const File& file, std::uint64_t size) noexcept {
    // A file system in memory has nothing else; it can't say so per read.
    if (inMemoryFileSystem(file)) return true;
    // A byte every 1/64 of the file, each read only if it needs no device:
    // a read that would wait fails with EAGAIN instead.
    for (std::uint64_t k = 0; k < inMemorySamples; ++k) {
        char byte;
        iovec target{&byte, 1};
        const auto offset = static_cast<off_t>(size / inMemorySamples * k);
        if (::preadv2(fdOf(file), &target, 1, offset, RWF_NOWAIT) == 1) continue;
        return errno == EOPNOTSUPP && sampledPagesResident(file, size);
    }
    return true;
}

Error lockExclusively(File& file) noexcept {
    if (retryOnInterrupt([&] { return ::flock(fdOf(file), LOCK_EX | LOCK_NB); }) == 0) return {};
    // File systems without locks (some network ones) go on unlocked.
    return errno == EWOULDBLOCK ? lastError() : Error{};
}

Error lockShared(File& file) noexcept {
    if (retryOnInterrupt([&] { return ::flock(fdOf(file), LOCK_SH | LOCK_NB); }) == 0) return {};
    return errno == EWOULDBLOCK ? lastError() : Error{};
}

Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept {
    written = 0;
    while (written < size) {
        const ssize_t n = retryOnInterrupt([&] { return ::write(fdOf(file), data + written, size - written); });
        if (n < 0) return lastError();
        if (n == 0) return errorOfKind(ErrorKind::NoRoom);
        written += static_cast<std::size_t>(n);
    }
    return {};
}

Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size, std::size_t& written) noexcept {
    written = 0;
    while (written < size) {
        const ssize_t n = retryOnInterrupt(
            [&] { return ::pwrite(fdOf(file), data + written, size - written, static_cast<off_t>(offset + written)); });
        if (n < 0) return lastError();
        if (n == 0) return errorOfKind(ErrorKind::NoRoom);
        written += static_cast<std::size_t>(n);
    }
    return {};
}

Error truncate(File& file, std::uint64_t size) noexcept {
    return retryOnInterrupt([&] { return ::ftruncate(fdOf(file), static_cast<off_t>(size)); }) == 0 ? Error{}
                                                                                                     : lastError();
}

Error sync(File& file) noexcept {
    return retryOnInterrupt([&] { return ::fsync(fdOf(file)); }) == 0 ? Error{} : lastError();
}

void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept {
    if (size > 0)
        (void)::fallocate(fdOf(file), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                          static_cast<off_t>(size));
}

Error shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept {
    shared = 0;
    if (size == 0) return {};
    file_clone_range range{};
    range.src_fd = fdOf(from);
    range.src_length = size;
    const auto clone = [&] { return retryOnInterrupt([&] { return ::ioctl(fdOf(to), FICLONERANGE, &range); }); };
    if (clone() == 0) {
        shared = size;
        return {};
    }
    const int refused = errno;
    // No ioctl of the kind, or two file systems.
    if (refused == ENOTTY || refused == EXDEV) return errorOfKind(ErrorKind::Unsupported);
    // A partial last block is shared only where it ends both files (else
    // bytes after it would show in `to`): the whole blocks go alone.
    struct stat status {};
    if (refused != EINVAL || ::fstat(fdOf(from), &status) != 0 || status.st_blksize <= 0)
        return posix::errorFrom(refused);
    const auto block = static_cast<std::uint64_t>(status.st_blksize);
    if (size <= block) return posix::errorFrom(refused);
    range.src_length = size / block * block;
    if (clone() != 0) return lastError();
    shared = range.src_length;
    return {};
}

}  // namespace removal::system
