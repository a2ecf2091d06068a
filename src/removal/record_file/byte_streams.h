#pragma once

// What a record file offers the reader and the writer, whatever it is: a
// file, a stretch of one, or memory in the tests. The files layer implements
// these; the reader and writer use nothing else of it.

#include <cstddef>
#include <cstdint>

namespace removal {

// A source that can be read at any offset, by several threads at once.
class RandomAccessSource {
public:
    virtual ~RandomAccessSource() = default;
    // Up to `capacity` bytes from `offset`; 0 at the end. Throws RunFailure
    // when the bytes can't be read.
    virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t capacity) = 0;
    // Whether its bytes are at hand in memory, so that reading two parts at
    // once waits for no disk, stick or share (on which two streams of reads
    // would only make each other wait).
    virtual bool bytesInMemory() { return true; }
};

// Where a LineReader gets its bytes, in order.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Fills up to `capacity` bytes; returns how many, 0 at the end or when
    // the source stops the reading (stopped() then says so). Throws
    // RunFailure when the bytes can't be read.
    virtual std::size_t readBlock(char* buffer, std::size_t capacity) = 0;
    // Whether the last 0 from readBlock was a stop rather than the end.
    virtual bool stopped() const noexcept { return false; }
    // The same bytes, readable at any offset, when the source allows it
    // (the source as a whole, whatever has been read of it).
    virtual RandomAccessSource* randomAccess() noexcept { return nullptr; }
};

// Where a LineWriter puts its bytes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all `size` bytes or throws RunFailure (WriteFailed).
    virtual void writeAll(const char* data, std::size_t size) = 0;
};

}  // namespace removal
