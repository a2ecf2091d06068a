#include "removal/files/file_bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "removal/record_file/record_format.h"

namespace removal {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 16;
constexpr std::size_t moveChunkSize = std::size_t{1} << 20;
// Blocks are freed whole or not at all: pieces of `from` are freed in units
// that every file system's block divides.
constexpr std::uint64_t freeUnit = 64 * 1024;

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
                      LineEnds& lineEnds, std::size_t& written) noexcept {
    const system::Error error = system::current().writeAllAt(file, offset, data, size, written);
    lineEnds.written(data, written, offset);
    return error;
}

// The whole units of `from` from `start` (a unit's start) up to `end`, once
// their bytes are in `to`.
void freeUnits(system::File& from, std::uint64_t start, std::uint64_t end) noexcept {
    const std::uint64_t last = end / freeUnit * freeUnit;
    if (last > start) system::current().freeRange(from, start, last - start);
}

// Exactly `size` bytes at `offset`, or why not.
system::Error readExactly(const system::File& file, char* buffer, std::size_t size, std::uint64_t offset) noexcept {
    std::size_t got = 0;
    if (const system::Error error = system::current().readAt(file, offset, buffer, size, got)) return error;
    // Shorter than what was written to it.
    return got == size ? system::Error{} : system::errorOfKind(system::ErrorKind::Other);
}

// Where freeing part of a file frees nothing (btrfs frees an extent only
// once no byte of it is left), emptying `from` whole does: what is left of
// it to copy, bytes `moved` to `tailStart`, waits in memory meanwhile, if
// memory takes it; so does the tail. `error` is the copy's failure so far.
system::Error copyRestThroughMemory(system::File& from, system::File& to, std::uint64_t& moved, std::uint64_t tailStart,
                                    const char* tail, std::size_t tailSize, LineEnds& lineEnds,
                                    system::Error error) noexcept {
    const std::uint64_t rest = tailStart > moved ? tailStart - moved : 0;
    if (rest > linesInMemoryLimit) return error;
    const std::unique_ptr<char[]> restBytes(new (std::nothrow) char[static_cast<std::size_t>(rest)]);
    if (!restBytes) return error;
    if (rest > 0 && readExactly(from, restBytes.get(), static_cast<std::size_t>(rest), moved)) return error;
    if (system::current().truncate(from, 0)) return error;
    std::size_t written = 0;
    if (rest > 0) {
        error = writeAt(to, restBytes.get(), static_cast<std::size_t>(rest), moved, lineEnds, written);
        moved += written;
        if (error) return error;
    }
    const auto tailDone = static_cast<std::size_t>(moved - tailStart);
    error = writeAt(to, tail + tailDone, tailSize - tailDone, moved, lineEnds, written);
    moved += written;
    return error;
}

// Copies bytes `moved` to `size` of `from` over the same bytes of `to`,
// freeing `from`'s blocks behind the copy; `moved` tells how far it came.
// Where the disk is full all the same and `from` may be emptied before the
// end, it is.
system::Error copyBytes(system::File& from, system::File& to, std::uint64_t size, std::uint64_t& moved,
                        std::uint64_t& wholeLinesMoved, bool mayEmptyFrom) noexcept {
    if (moved >= size) return {};
    const std::unique_ptr<char[]> buffers(new (std::nothrow) char[2 * moveChunkSize]);
    if (!buffers) return system::errorOfKind(system::ErrorKind::OutOfMemory);
    char* const chunk = buffers.get();
    char* const tail = buffers.get() + moveChunkSize;
    LineEnds lineEnds;

    // Room to begin with on a full disk: the last chunk, from a chunk
    // boundary so that its blocks are whole, waits in memory and is freed;
    // each piece moved then frees the room for the next.
    const std::uint64_t tailStart = std::max(moved, (size - 1) / moveChunkSize * moveChunkSize);
    const std::size_t tailSize = static_cast<std::size_t>(size - tailStart);
    if (const system::Error error = readExactly(from, tail, tailSize, tailStart)) return error;
    system::current().freeRange(from, tailStart, tailSize);

    system::Error error;
    while (moved < size && !error) {
        const bool last = moved >= tailStart;
        const std::size_t want =
            last ? tailSize : static_cast<std::size_t>(std::min<std::uint64_t>(moveChunkSize, tailStart - moved));
        char* const bytes = last ? tail : chunk;
        if (!last) {
            error = readExactly(from, chunk, want, moved);
            if (error) break;
        }
        // A full disk takes part of a chunk: free that part of `from` and
        // offer the rest again, until nothing more goes in.
        std::size_t done = 0;
        for (;;) {
            std::size_t written = 0;
            error = writeAt(to, bytes + done, want - done, moved + done, lineEnds, written);
            if (!last) freeUnits(from, moved, moved + done + written);
            done += written;
            if (!error || error.kind != system::ErrorKind::NoRoom || written == 0) break;
        }
        moved += done;
    }
    if (error.kind == system::ErrorKind::NoRoom && mayEmptyFrom)
        error = copyRestThroughMemory(from, to, moved, tailStart, tail, tailSize, lineEnds, error);
    wholeLinesMoved = lineEnds.end();
    return error;
}

// Memory for reads past the cache, which want it aligned; empty when
// there is none.
class AlignedBytes {
public:
    explicit AlignedBytes(std::size_t size) noexcept
        : bytes_(new (std::align_val_t{system::uncachedAlignment}, std::nothrow) char[size]) {}
    ~AlignedBytes() { ::operator delete[](bytes_, std::align_val_t{system::uncachedAlignment}); }
    AlignedBytes(const AlignedBytes&) = delete;
    AlignedBytes& operator=(const AlignedBytes&) = delete;
    explicit operator bool() const noexcept { return bytes_ != nullptr; }
    char* get() const noexcept { return bytes_; }

private:
    char* bytes_;
};

}  // namespace

system::Error moveBytes(system::File& from, system::File& to, std::uint64_t size, MovedBytes& done) noexcept {
    done = {};
    // Where the blocks can be shared the bytes need no room at all: on a
    // copy-on-write file system writing over a byte takes a fresh block, and
    // freeing part of `from` frees nothing while the rest of its extent
    // lives, so the copy below could not go on a full disk.
    std::uint64_t shared = 0;
    if (system::current().shareBlocks(from, to, size, shared)) shared = 0;
    done.bytes = shared;
    // `from` stays whole where the shared bytes' lines may yet be read in it.
    const system::Error error = copyBytes(from, to, size, done.bytes, done.wholeLines, shared == 0);
    // A line that ends in the shared bytes, or whose line feed alone
    // follows them, was not seen by the copy. Read from `from`, whose shared
    // bytes the copy left alone: the result may be one this user can't read.
    if (shared > 0 && done.wholeLines == 0) {
        std::uint64_t end = 0;
        if (!wholeLinesEnd(from, std::min(done.bytes, shared + 1), end)) done.wholeLines = end;
    }
    return error;
}

Likeness compareWithSource(const system::File& source, const system::File& result) noexcept {
    system::FileStatus sourceStatus;
    system::FileStatus resultStatus;
    if (system::current().statusOf(source, sourceStatus) || system::current().statusOf(result, resultStatus))
        return Likeness::Unknown;
    // Fresh bytes, not what a caching mount kept from before a change; where
    // they can't be had, nothing is proved.
    system::File sourceBytes;
    system::File resultBytes;
    if (system::current().openUncached(source, sourceBytes) || system::current().openUncached(result, resultBytes))
        return Likeness::Unknown;
    const AlignedBytes buffers(2 * chunkSize);
    if (!buffers) return Likeness::Unknown;
    char* const a = buffers.get();
    char* const b = buffers.get() + chunkSize;
    for (std::uint64_t offset = 0;;) {
        std::size_t gotA = 0;
        std::size_t gotB = 0;
        if (system::current().readAt(sourceBytes, offset, a, chunkSize, gotA) ||
            system::current().readAt(resultBytes, offset, b, chunkSize, gotB))
            return Likeness::Unknown;
        const std::size_t common = std::min(gotA, gotB);
        if (std::memcmp(a, b, common) != 0) return Likeness::Different;
        if (gotA == 0 && gotB == 0) return offset == 0 ? Likeness::Unknown : Likeness::Same;
        if (gotA != gotB) {
            // The source's start and more: another file, unless the source
            // seen here lags behind an append that the result shows, which
            // the same file number betrays where the file system passes it on.
            if (gotB > gotA && sourceStatus.identity.fileLow != resultStatus.identity.fileLow)
                return Likeness::Different;
            return Likeness::Unknown;
        }
        // Both ended within this chunk: the next read would start at an
        // offset that reads past the cache don't take.
        if (gotA < chunkSize) return Likeness::Same;
        offset += gotA;
    }
}

system::Error wholeLinesEnd(const system::File& file, std::uint64_t size, std::uint64_t& end) noexcept {
    end = 0;
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunkSize]);
    if (!buffer) return system::errorOfKind(system::ErrorKind::OutOfMemory);
    std::uint64_t before = size;
    while (before > 0) {
        const std::uint64_t start = before > chunkSize ? before - chunkSize : 0;
        const std::size_t length = static_cast<std::size_t>(before - start);
        std::size_t got = 0;
        if (const system::Error error = system::current().readAt(file, start, buffer.get(), length, got)) return error;
        // Fewer bytes than were written: the file lost some.
        if (got != length) return system::errorOfKind(system::ErrorKind::Other);
        for (std::size_t i = length; i > 0; --i) {
            if (buffer[i - 1] != format::carriageReturn) continue;
            const std::uint64_t lineFeed = start + i;  // the byte after the carriage return
            if (lineFeed < size) {
                end = lineFeed + 1;
                return {};
            }
            // A carriage return without its line feed: that line is torn too.
        }
        before = start;
    }
    return {};
}

}  // namespace removal
