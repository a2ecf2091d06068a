#include "removal/files/file_bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "removal/record_file/record_format.h"

namespace removal {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 16;
constexpr std::size_t moveChunkSize = std::size_t{1} << 20;

// Where the whole lines among the bytes written so far end. A line holds no
// carriage return, and each one written is followed by a line feed.
class LineEnds {
public:
    void written(const char* data, std::size_t size, std::uint64_t offset) noexcept {
        if (size == 0) return;
        if (carriageReturnLast_ && data[0] == format::lineFeed) end_ = offset + 1;
        carriageReturnLast_ = data[size - 1] == format::carriageReturn;
        for (std::size_t i = size - (carriageReturnLast_ ? 1 : 0); i > 0; --i) {
            if (data[i - 1] == format::carriageReturn) {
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

system::Error writeAt(system::File& file, const char* data, std::size_t size, std::uint64_t offset,
                      LineEnds& lineEnds) noexcept {
    std::size_t written = 0;
    const system::Error error = system::writeAllAt(file, offset, data, size, written);
    lineEnds.written(data, written, offset);
    return error;
}

// Exactly `size` bytes at `offset`, or why not.
system::Error readExactly(const system::File& file, char* buffer, std::size_t size, std::uint64_t offset) noexcept {
    std::size_t got = 0;
    if (const system::Error error = system::readAt(file, offset, buffer, size, got)) return error;
    // Shorter than what was written to it.
    return got == size ? system::Error{} : system::errorOfKind(system::ErrorKind::Other);
}

}  // namespace

system::Error moveBytes(system::File& from, system::File& to, std::uint64_t size,
                        std::uint64_t& wholeLinesMoved) noexcept {
    wholeLinesMoved = 0;
    const std::unique_ptr<char[]> buffers(new (std::nothrow) char[2 * moveChunkSize]);
    if (!buffers) return system::errorOfKind(system::ErrorKind::OutOfMemory);
    char* const chunk = buffers.get();
    char* const tail = buffers.get() + moveChunkSize;
    LineEnds lineEnds;

    // Room to begin with on a full disk: the last chunk waits in memory and
    // its blocks are freed; each chunk moved then frees the room for the next.
    const std::uint64_t tailStart = size > moveChunkSize ? size - moveChunkSize : 0;
    const std::size_t tailSize = static_cast<std::size_t>(size - tailStart);
    if (const system::Error error = readExactly(from, tail, tailSize, tailStart)) return error;
    system::freeRange(from, tailStart, tailSize);

    system::Error error;
    for (std::uint64_t moved = 0; moved < tailStart && !error;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(moveChunkSize, tailStart - moved));
        error = readExactly(from, chunk, want, moved);
        if (error) break;
        error = writeAt(to, chunk, want, moved, lineEnds);
        system::freeRange(from, moved, want);
        moved += want;
    }
    if (!error) error = writeAt(to, tail, tailSize, tailStart, lineEnds);
    wholeLinesMoved = lineEnds.end();
    return error;
}

bool holdSameBytes(const system::File& first, const system::File& second) noexcept {
    system::FileStatus firstStatus;
    system::FileStatus secondStatus;
    if (system::statusOf(first, firstStatus) || system::statusOf(second, secondStatus)) return false;
    if (firstStatus.size != secondStatus.size || firstStatus.size == 0) return false;
    const std::unique_ptr<char[]> buffers(new (std::nothrow) char[2 * chunkSize]);
    if (!buffers) return false;
    char* const a = buffers.get();
    char* const b = buffers.get() + chunkSize;
    for (std::uint64_t offset = 0;;) {
        std::size_t gotA = 0;
        std::size_t gotB = 0;
        if (system::readAt(first, offset, a, chunkSize, gotA) || system::readAt(second, offset, b, chunkSize, gotB) ||
            gotA != gotB)
            return false;
        if (gotA == 0) return true;
        if (std::memcmp(a, b, gotA) != 0) return false;
        offset += gotA;
    }
}

std::uint64_t wholeLinesEnd(const system::File& file, std::uint64_t size) noexcept {
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunkSize]);
    if (!buffer) return 0;
    std::uint64_t end = size;
    while (end > 0) {
        const std::uint64_t start = end > chunkSize ? end - chunkSize : 0;
        const std::size_t length = static_cast<std::size_t>(end - start);
        std::size_t got = 0;
        if (system::readAt(file, start, buffer.get(), length, got) || got != length) return 0;
        for (std::size_t i = length; i > 0; --i) {
            if (buffer[i - 1] != format::carriageReturn) continue;
            const std::uint64_t lineFeed = start + i;  // the byte after the carriage return
            if (lineFeed < size) return lineFeed + 1;
            // A carriage return without its line feed: that line is torn too.
        }
        end = start;
    }
    return 0;
}

}  // namespace removal
