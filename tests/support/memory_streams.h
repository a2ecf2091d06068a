#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "removal/record_file/line_reader.h"
#include "removal/record_file/line_writer.h"
#include "removal/run_failure.h"
#include "removal/filter/source_range.h"

namespace testing_support {

// Bytes from memory, handed out in pieces of the given sizes in turn (the
// read may come back short, as a file's or pipe's may). Readable at any
// offset too, as a file is, so that a run may take it in two halves. Reads
// that reach `failFrom` fail, as a bad sector would.
class MemorySource : public removal::BlockSource, public removal::RandomAccessSource {
public:
    static constexpr std::uint64_t never = static_cast<std::uint64_t>(-1);

    explicit MemorySource(std::string bytes, std::vector<std::size_t> pieceSizes = {},
                          std::uint64_t failFrom = never);
    std::size_t readBlock(char* buffer, std::size_t capacity) override;
    removal::RandomAccessSource* randomAccess() noexcept override { return this; }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t capacity) override;
    std::size_t bytesHandedOut() const noexcept { return position_; }
    std::uint64_t size() const noexcept { return bytes_.size(); }

private:
    std::string bytes_;
    std::vector<std::size_t> pieceSizes_;
    std::uint64_t failFrom_;
    std::atomic<std::size_t> nextPiece_{0};  // the two halves of a run read at once
    std::size_t position_ = 0;
};

// Collects the bytes written; fails with WriteFailed once `limit` bytes would
// be exceeded (the bytes that fit are kept, as a full disk keeps them).
class MemorySink : public removal::ByteSink {
public:
    explicit MemorySink(std::size_t limit = static_cast<std::size_t>(-1)) : limit_(limit) {}
    void writeAll(const char* data, std::size_t size) override;
    const std::string& bytes() const noexcept { return bytes_; }

private:
    std::string bytes_;
    std::size_t limit_;
};

}  // namespace testing_support
