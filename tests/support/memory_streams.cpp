/*
 * Test streams held in memory. MemorySource hands out its bytes either through readBlock, which
 * moves a position forward, or through readAt at any offset. Each read is cut to the next of the
 * configured piece sizes, taken in turn, and fails as an unreadable source once it would pass
 * failFrom. MemorySink appends what is written, up to its limit.
 */
#include "support/memory_streams.h"

#include <algorithm>
#include <cstring>

#include "removal/system/system.h"

namespace testing_support {

MemorySource::MemorySource(std::string bytes, std::vector<std::size_t> pieceSizes, std::uint64_t failFrom)
    : bytes_(std::move(bytes)), pieceSizes_(std::move(pieceSizes)), failFrom_(failFrom) {}

std::size_t MemorySource::readBlock(char* buffer, std::size_t capacity) {
    const std::size_t got = readAt(position_, buffer, capacity);
    position_ += got;
    return got;
}

std::size_t MemorySource::readAt(std::uint64_t offset, char* buffer, std::size_t capacity) {
    if (offset >= bytes_.size()) return 0;
    std::size_t size = std::min<std::uint64_t>(capacity, bytes_.size() - offset);
    if (!pieceSizes_.empty()) {
        // Both read paths share one counter, so sizes {3,5} give 3, 5, 3, … across readBlock and
        // readAt alike; a listed 0 is taken as 1.
        const std::size_t piece = std::max<std::size_t>(1, pieceSizes_[nextPiece_++ % pieceSizes_.size()]);
        size = std::min(size, piece);
    }
    if (offset + size > failFrom_)
        throw removal::sourceUnreadable("ddd.txt", removal::FailureReason::SystemError,
                                        removal::system::errorOfKind(removal::system::ErrorKind::Other).code);
    std::memcpy(buffer, bytes_.data() + offset, size);
    return size;
}

void MemorySink::writeAll(const char* data, std::size_t size) {
    // Room is 0 once the limit is reached. A 10-byte write with room 4 keeps 4 bytes, then throws.
    const std::size_t room = limit_ - std::min(limit_, bytes_.size());
    bytes_.append(data, std::min(size, room));
    if (size > room)
        throw removal::writeFailed("ddd_new.txt", removal::system::errorOfKind(removal::system::ErrorKind::NoRoom).code);
}

}  // namespace testing_support
