#include "removal/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace removal {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 16;

// Reads exactly `size` bytes at `offset`, or fewer at the end of the file;
// -1 on an error.
ssize_t readAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) noexcept {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

int copyByReadAndWrite(int from, int to, std::uint64_t size, std::uint64_t& copied) noexcept {
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunkSize]);
    if (!buffer) return ENOMEM;
    while (copied < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, size - copied));
        const ssize_t got = readAt(from, buffer.get(), want, copied);
        if (got < 0) return errno;
        if (got == 0) return EIO;  // the temporary file is shorter than what was written to it
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            const ssize_t written =
                ::pwrite(to, buffer.get() + done, static_cast<std::size_t>(got) - done, static_cast<off_t>(copied));
            if (written < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (written == 0) return ENOSPC;
            done += static_cast<std::size_t>(written);
            copied += static_cast<std::uint64_t>(written);
        }
    }
    return 0;
}

}  // namespace

int copyBytes(int from, int to, std::uint64_t size, std::uint64_t& copied) noexcept {
    copied = 0;
    // In the kernel where it can (a clone or a server-side copy); by hand where
    // the file systems don't support it.
    while (copied < size) {
        loff_t fromOffset = static_cast<loff_t>(copied);
        loff_t toOffset = static_cast<loff_t>(copied);
        const ssize_t n = ::copy_file_range(from, &fromOffset, to, &toOffset, size - copied, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return errno;
        break;  // not supported here, or an early end: go on by hand, which tells which
    }
    return copyByReadAndWrite(from, to, size, copied);
}

bool holdSameBytes(int first, int second) noexcept {
    struct stat firstStatus {};
    struct stat secondStatus {};
    if (::fstat(first, &firstStatus) != 0 || ::fstat(second, &secondStatus) != 0) return false;
    if (firstStatus.st_size != secondStatus.st_size || firstStatus.st_size == 0) return false;
    const std::unique_ptr<char[]> buffers(new (std::nothrow) char[2 * chunkSize]);
    if (!buffers) return false;
    char* const a = buffers.get();
    char* const b = buffers.get() + chunkSize;
    for (std::uint64_t offset = 0;;) {
        const ssize_t gotA = readAt(first, a, chunkSize, offset);
        const ssize_t gotB = readAt(second, b, chunkSize, offset);
        if (gotA < 0 || gotB < 0 || gotA != gotB) return false;
        if (gotA == 0) return true;
        if (std::memcmp(a, b, static_cast<std::size_t>(gotA)) != 0) return false;
        offset += static_cast<std::uint64_t>(gotA);
    }
}

std::uint64_t wholeLinesEnd(int fd, std::uint64_t size) noexcept {
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunkSize]);
    if (!buffer) return 0;
    std::uint64_t end = size;
    while (end > 0) {
        const std::uint64_t start = end > chunkSize ? end - chunkSize : 0;
        const std::size_t length = static_cast<std::size_t>(end - start);
        if (readAt(fd, buffer.get(), length, start) != static_cast<ssize_t>(length)) return 0;
        for (std::size_t i = length; i > 0; --i) {
            if (buffer[i - 1] != '\r') continue;
            const std::uint64_t lineFeed = start + i;  // the byte after the carriage return
            if (lineFeed < size) return lineFeed + 1;
            // A carriage return without its line feed: that line is torn too.
        }
        end = start;
    }
    return 0;
}

}  // namespace removal
