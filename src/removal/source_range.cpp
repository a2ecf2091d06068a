/*
 * Scans the source from `from` in 64 KiB reads for a carriage return and gives the offset just
 * past it, or nothing at end of file.
 */
#include "removal/source_range.h"

#include <cstring>
#include <vector>

namespace removal {

std::optional<std::uint64_t> afterReturnFrom(RandomAccessSource& source, std::uint64_t from) {
    std::vector<char> window(std::size_t{1} << 16);
    for (;;) {
        const std::size_t got = source.readAt(from, window.data(), window.size());
        if (got == 0) return std::nullopt;
        // For example, from 100 with '\r' at window index 5 gives 106.
        if (const void* found = std::memchr(window.data(), '\r', got))
            return from + static_cast<std::uint64_t>(static_cast<const char*>(found) - window.data()) + 1;
        from += got;
    }
}

}  // namespace removal
