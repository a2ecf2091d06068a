#include "removal/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace removal {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 16;
constexpr std::size_t moveChunkSize = std::size_t{1} << 20;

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

// Where the whole lines among the bytes written so far end. A line holds no
// carriage return, and each one written is followed by a line feed.
class LineEnds {
public:
    void written(const char* data, std::size_t size, std::uint64_t offset) noexcept {
        if (size == 0) return;
        if (carriageReturnLast_ && data[0] == '\n') end_ = offset + 1;
        carriageReturnLast_ = data[size - 1] == '\r';
        for (std::size_t i = size - (carriageReturnLast_ ? 1 : 0); i > 0; --i) {
            if (data[i - 1] == '\r') {
                end_ = std::max(end_, offset + i + 1);
                break;
            }
        }
    }
    std::uint64_t end() const noexcept { return end_; }

private:
    std::uint64_t end_ = 0;
    bool carriageReturnLast_ = false;
};

int writeAt(int fd, const char* data, std::size_t size, std::uint64_t offset, LineEnds& lineEnds) noexcept {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : ENOSPC;
        lineEnds.written(data, static_cast<std::size_t>(written), offset);
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return 0;
}

// readAt for exactly `size` bytes: 0, or why not.
int readExactly(int fd, char* buffer, std::size_t size, std::uint64_t offset) noexcept {
    const ssize_t got = readAt(fd, buffer, size, offset);
    if (got < 0) return errno;
    return static_cast<std::size_t>(got) == size ? 0 : EIO;  // shorter than what was written to it
}

void freeBlocks(int fd, std::uint64_t offset, std::uint64_t size) noexcept {
    if (size > 0)
        (void)::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                          static_cast<off_t>(size));
}

}  // namespace

int moveBytes(int from, int to, std::uint64_t size, std::uint64_t& wholeLinesMoved) noexcept {
    wholeLinesMoved = 0;
    const std::unique_ptr<char[]> buffers(new (std::nothrow) char[2 * moveChunkSize]);
    if (!buffers) return ENOMEM;
    char* const chunk = buffers.get();
    char* const tail = buffers.get() + moveChunkSize;
    LineEnds lineEnds;

    // Room to begin with on a full disk: the last chunk waits in memory and
    // its blocks are freed; each chunk moved then frees the room for the next.
    const std::uint64_t tailStart = size > moveChunkSize ? size - moveChunkSize : 0;
    const std::size_t tailSize = static_cast<std::size_t>(size - tailStart);
    if (const int error = readExactly(from, tail, tailSize, tailStart); error != 0) return error;
    freeBlocks(from, tailStart, tailSize);

    int error = 0;
    for (std::uint64_t moved = 0; moved < tailStart && error == 0;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(moveChunkSize, tailStart - moved));
        error = readExactly(from, chunk, want, moved);
        if (error != 0) break;
        error = writeAt(to, chunk, want, moved, lineEnds);
        freeBlocks(from, moved, want);
        moved += want;
    }
    if (error == 0) error = writeAt(to, tail, tailSize, tailStart, lineEnds);
    wholeLinesMoved = lineEnds.end();
    return error;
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
