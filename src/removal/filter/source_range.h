#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "removal/record_file/byte_streams.h"

namespace removal {

// One stretch of a RandomAccessSource, read block by block: what a line
// reader reads when a source is taken in parts.
class SourceRange final : public BlockSource {
public:
    static constexpr std::uint64_t toTheEnd = std::numeric_limits<std::uint64_t>::max();

    explicit SourceRange(RandomAccessSource& source) noexcept : source_(source) {}

    // The bytes from `begin` up to `end` (or to the end of the source).
    void select(std::uint64_t begin, std::uint64_t end) noexcept {
        next_ = begin;
        end_ = end;
    }

    std::size_t readBlock(char* buffer, std::size_t capacity) override {
        const std::uint64_t left = end_ - next_;
        if (left == 0) return 0;
        const std::size_t got = source_.readAt(next_, buffer, left < capacity ? static_cast<std::size_t>(left) : capacity);
        next_ += got;
        return got;
    }

private:
    RandomAccessSource& source_;
    std::uint64_t next_ = 0;
    std::uint64_t end_ = 0;
};

// Just past the first carriage return at or after `from`: where a range cut
// after a whole line begins. None when the source ends before one.
std::optional<std::uint64_t> afterReturnFrom(RandomAccessSource& source, std::uint64_t from);

}  // namespace removal
